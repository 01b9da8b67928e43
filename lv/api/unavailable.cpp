// Exports that are present for compatibility but not provided here.
#include "lv.h"

extern "C" {
// Each export here ignores its arguments and returns LV_RC_NOT_AVAILABLE at once, with no lock, no
// initialisation check and no state touched, so the answer is the same before and after
// initialisation.
LV_API int lv_afk_set(int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_contact_add_by_name(const char *, int) { return LV_RC_NOT_AVAILABLE; }
// The wide variants read their strings no more than the narrow ones do, so a null pointer gets the
// same answer.
LV_API int lv_contact_add_by_nameW(const char16_t *, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_contact_change(int, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_contact_delete(int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_contact_list(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_immigrate(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_password_send(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_register(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_send_file(int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_send_file_reply(int, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_telegram_send(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_telegram_sendW(void) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_tunnel_set(const char *, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_tunnel_setW(const char16_t *, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_tunnel_set_resolved(uint32_t, int) { return LV_RC_NOT_AVAILABLE; }
// Neither the buffer nor its length is read, so no size is checked.
LV_API int lv_voip_data(const void *, int) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_voip_group_set(const char *) { return LV_RC_NOT_AVAILABLE; }
LV_API int lv_voip_group_setW(const char16_t *) { return LV_RC_NOT_AVAILABLE; }
}
