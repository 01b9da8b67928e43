/* A caller of the installed library: only lv.h and liblv.so, found through
   pkg-config or find_package(lv). */
#include <stdio.h>
#include <string.h>

#include <lv.h>

int main(void) {
  static const char text[] = "Gr\xc3\xbc\xc3\x9f" "e";  /* "Grüße" in UTF-8 */
  const char16_t *wide;
  size_t units = 0;

  if (lv_sdk_build() != LV_BUILD) return 1;
  if (lv_init(LV_BUILD) != 0) return 2;
  if (lv_instance() != NULL) return 3;
  wide = lv_string_to_unicode(text);
  while (wide[units] != 0) ++units;
  if (units != 5 || wide[2] != 0x00FC) return 4;
  if (strcmp(lv_string_from_unicode(wide), text) != 0) return 5;
  lv_term();
  puts("ok");
  return 0;
}
