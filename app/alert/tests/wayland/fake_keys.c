/* Types keys on KDE's kwin through its fake-input protocol (org_kde_kwin_fake_input), which kwin
 * offers a program it trusts (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 in tests): kwin delivers them to
 * whatever surface has the keyboard, as it would a real keyboard's.
 *   fake_keys hold         keeps the fake device until killed, so that the seat has a keyboard
 *   fake_keys CODE...      presses and releases each evdev key code in turn (28 is Return)
 * Exits 3 when the compositor offers no fake input, saying so. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

/* keyboard_key came with version 4 of the protocol */
enum { keyboard_version = 4, released = 0, pressed = 1 };

static struct org_kde_kwin_fake_input* fake;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 &&
        version >= keyboard_version)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                keyboard_version);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static int parsed_code(const char* text, uint32_t* code) {
    char* end = NULL;
    const unsigned long value = strtoul(text, &end, 10);
    if (!*text || *end || value > 767)
        return 0;
    *code = (uint32_t)value;
    return 1;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: fake_keys hold | fake_keys CODE...\n");
        return 2;
    }
    const int hold = strcmp(argv[1], "hold") == 0;
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_keys: no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake) {
        fprintf(stderr, "fake_keys: the compositor offers no fake keyboard input\n");
        return 3;
    }
    org_kde_kwin_fake_input_authenticate(fake, "Hourward tests", "typing into the alert");
    if (hold) {
        /* The device lives as long as the connection: wait for the end. */
        while (wl_display_dispatch(display) >= 0) {
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        uint32_t code;
        if (!parsed_code(argv[i], &code)) {
            fprintf(stderr, "fake_keys: not a key code: %s\n", argv[i]);
            return 2;
        }
        org_kde_kwin_fake_input_keyboard_key(fake, code, pressed);
        wl_display_roundtrip(display);
        org_kde_kwin_fake_input_keyboard_key(fake, code, released);
        wl_display_roundtrip(display);
    }
    return 0;
}
