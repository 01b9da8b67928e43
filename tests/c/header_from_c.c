/* lv.h compiles as C and a C program links and runs against liblv.so. */
#include <stdio.h>
#include <string.h>

#include "lv.h"

int main(void) {
  lv_handle instance = NULL;
  if (lv_sdk_build() != LV_BUILD) return 1;
  if (lv_init(LV_BUILD) != 0) return 2;
  if (lv_instance() != instance) return 3;
  if (LV_WORLD_LIGHT_RED != 83 || LV_ATTRIBUTE_COUNT != 616) return 4;
  if (lv_create_resolved(0x0100007Fu, 1, &instance) == 0) return 5; /* nothing listens on port 1 */
  if (lv_wait(0) != 0) return 6;
  lv_term();
  puts("ok");
  return 0;
}
