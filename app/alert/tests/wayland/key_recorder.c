/* A native Wayland window that stands for the application the user was typing into: it asks for
 * the keyboard like any toplevel and writes to the file named by its argument every keyboard
 * event it receives ("keyboard" once the seat has one, "enter", "leave", "key CODE STATE"), one a
 * line, flushed at once. */
#define _GNU_SOURCE
#include "xdg-shell-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

/* main stops if the compositor, shm, seat or wm_base is still null after its round trip, so the
   callbacks and draw use these without checking them again. */
static struct wl_compositor* compositor;
static struct wl_shm* shm;
static struct wl_seat* seat;
static struct xdg_wm_base* wm_base;
static struct wl_surface* surface;
static FILE* record;
/* The size draw uses until a toplevel configure brings a real one. */
static int width = 640, height = 480;

/* Flushing each line lets a reader follow the events while the recorder still runs, and keeps the
   lines already noted if the process is killed. */
static void note(const char* line) {
    fprintf(record, "%s\n", line);
    fflush(record);
}

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    (void)version;
    /* Of several seats only the first is bound, so the record holds the events of one keyboard and
       never mixes two. */
    if (strcmp(interface, wl_compositor_interface.name) == 0)
        compositor = wl_registry_bind(registry, name, &wl_compositor_interface, 4);
    else if (strcmp(interface, wl_shm_interface.name) == 0)
        shm = wl_registry_bind(registry, name, &wl_shm_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, xdg_wm_base_interface.name) == 0)
        wm_base = wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}
static const struct wl_registry_listener registry_listener = {global, global_remove};

static void ping(void* data, struct xdg_wm_base* base, uint32_t serial) {
    (void)data;
    /* The compositor may take a client that leaves a ping unanswered for a hung one. */
    xdg_wm_base_pong(base, serial);
}
static const struct xdg_wm_base_listener wm_base_listener = {ping};

/* Paints one frame at the current width and height and commits it. Each call makes its own shared
   memory and buffer, so a resize needs no reuse of an older one. At 640 by 480 the stride is 640 *
   4 = 2560 bytes and the size 2560 * 480 = 1228800. */
static void draw(void) {
    const int stride = width * 4;
    const int size = stride * height;
    int fd = memfd_create("key-recorder", MFD_CLOEXEC);
    /* Without a buffer the surface is never mapped and could not be given the keyboard, so the
       recorder ends here. */
    if (fd < 0 || ftruncate(fd, size) < 0)
        exit(1);
    uint32_t* pixels = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    for (int i = 0; i < width * height; ++i)
        pixels[i] = 0xff2a7f3f; /* a green the alert never shows */
    munmap(pixels, size);
    struct wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    struct wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    /* The buffer keeps the pool's memory alive, and libwayland duplicated the descriptor when it
       queued the request, so both can go at once. */
    wl_shm_pool_destroy(pool);
    close(fd);
    /* Attach and damage are only pending state; the commit applies them together. */
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_damage(surface, 0, 0, width, height);
    wl_surface_commit(surface);
}

static void surface_configure(void* data, struct xdg_surface* xdg, uint32_t serial) {
    (void)data;
    /* The acknowledgement must come before the commit that answers this configure, and draw ends
       with that commit. The toplevel's configure comes ahead of this event, so width and height
       are already up to date. */
    xdg_surface_ack_configure(xdg, serial);
    draw();
}
static const struct xdg_surface_listener surface_listener = {surface_configure};

static void toplevel_configure(void* data, struct xdg_toplevel* toplevel, int32_t w, int32_t h,
                               struct wl_array* states) {
    (void)data;
    (void)toplevel;
    (void)states;
    /* Zero means the client may choose: a configure of 0 by 0 keeps 640 by 480, one of 800 by 600
       replaces it. */
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    }
}
/* A request to close is ignored: recording goes on until the connection ends or the process is
   killed. */
static void toplevel_close(void* data, struct xdg_toplevel* toplevel) {
    (void)data;
    (void)toplevel;
}
/* The remaining entries stay null: their events belong to later versions of xdg_wm_base than the 1
   bound here. */
static const struct xdg_toplevel_listener toplevel_listener = {.configure = toplevel_configure,
                                                               .close = toplevel_close};

static void keymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd,
                   uint32_t size) {
    (void)data;
    (void)keyboard;
    (void)format;
    (void)size;
    /* The descriptor belongs to the receiver, so each keymap would leak one if it were left open.
       The keymap itself is not needed, since key codes are recorded raw. */
    close(fd);
}
static void enter(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                  struct wl_surface* where, struct wl_array* keys) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)where;
    (void)keys;
    note("enter");
}
static void leave(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                  struct wl_surface* where) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)where;
    note("leave");
}
static void key(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time,
                uint32_t code, uint32_t state) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)time;
    /* The longest line, "key 4294967295 down", takes 19 characters. Pressing Return, evdev code
       28, gives "key 28 down". */
    char line[64];
    snprintf(line, sizeof line, "key %u %s", code,
             state == WL_KEYBOARD_KEY_STATE_PRESSED ? "down" : "up");
    note(line);
}
static void modifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t a,
                      uint32_t b, uint32_t c, uint32_t d) {
    (void)data;
    (void)keyboard;
    (void)serial;
    (void)a;
    (void)b;
    (void)c;
    (void)d;
}
/* repeat_info is left out: it exists from version 4, and the seat, whose version the keyboard
   inherits, is bound at 1. */
static const struct wl_keyboard_listener keyboard_listener = {
    .keymap = keymap, .enter = enter, .leave = leave, .key = key, .modifiers = modifiers};

/* A seat may have no keyboard at first (a headless compositor has one only once a virtual
 * keyboard exists): the keyboard is taken when the seat announces it. */
static struct wl_keyboard* keyboard;
static void capabilities(void* data, struct wl_seat* which, uint32_t caps) {
    (void)data;
    /* Capabilities may be announced again; the check on keyboard keeps one keyboard object and one
       "keyboard" line in the file. */
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !keyboard) {
        keyboard = wl_seat_get_keyboard(which);
        wl_keyboard_add_listener(keyboard, &keyboard_listener, NULL);
        note("keyboard");
    }
}
static void seat_name(void* data, struct wl_seat* which, const char* name) {
    (void)data;
    (void)which;
    (void)name;
}
static const struct wl_seat_listener seat_listener = {capabilities, seat_name};

/* Returns 2 for wrong usage and 1 when the file, the compositor or a needed global is missing. */
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: key_recorder FILE\n");
        return 2;
    }
    record = fopen(argv[1], "w");
    struct wl_display* display = wl_display_connect(NULL);
    if (!record || !display) {
        fprintf(stderr, "key_recorder: no file or no compositor\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    /* The registry's announcements are handled before this returns, so the globals can be checked
       next. */
    wl_display_roundtrip(display);
    if (!compositor || !shm || !seat || !wm_base)
        return 1;
    xdg_wm_base_add_listener(wm_base, &wm_base_listener, NULL);
    wl_seat_add_listener(seat, &seat_listener, NULL);
    surface = wl_compositor_create_surface(compositor);
    struct xdg_surface* xdg = xdg_wm_base_get_xdg_surface(wm_base, surface);
    xdg_surface_add_listener(xdg, &surface_listener, NULL);
    struct xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &toplevel_listener, NULL);
    xdg_toplevel_set_title(toplevel, "key-recorder");
    /* The first commit carries no buffer, because attaching one before the first configure is a
       protocol error. The compositor answers with a configure, and surface_configure then draws. */
    wl_surface_commit(surface);
    /* Dispatch sends pending requests, waits for events and runs the callbacks; it turns negative
       once the connection fails. */
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}
