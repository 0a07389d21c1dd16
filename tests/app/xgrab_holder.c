/* A second X client that holds one key combination, as another program on the desktop
 * would: it grabs KEYSYM with MODIFIERS on the root window (under every lock variant, as
 * the player does), prints "held" once the server has accepted the grab, and keeps it
 * until it is killed.  Usage: xgrab_holder KEYSYM-HEX MODIFIER-MASK */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    xcb_keysym_t keysym = (xcb_keysym_t)strtoul(argv[1], NULL, 16);
    uint16_t mods = (uint16_t)strtoul(argv[2], NULL, 0);
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) return 1;
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, keysym);
    if (!codes) return 1;
    const uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (xcb_keycode_t* p = codes; *p != XCB_NO_SYMBOL; ++p)
        for (int i = 0; i < 4; ++i) {
            xcb_generic_error_t* err = xcb_request_check(
                c, xcb_grab_key_checked(c, 1, root, mods | locks[i], *p, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            if (err) return 1;
        }
    free(codes);
    printf("held\n");
    fflush(stdout);
    for (;;) pause();
}
