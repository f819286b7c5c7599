// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// xstart: start a program and time, from XDamage events on the root window, from just before its
// start to its windows' pixels: the first damage and the last one before QUIET_MS without any.
// usage: xstart QUIET_MS TIMEOUT_S PROGRAM [ARGS...]
// Prints: first_ms last_ms events; the program is then ended (SIGTERM) and reaped. With
// XSTART_VERBOSE set, every damage on standard error.
// Build: cc -O2 -o xstart xstart.c -lX11 -lXdamage
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: xstart QUIET_MS TIMEOUT_S PROGRAM [ARGS...]\n");
        return 2;
    }
    const int quiet = atoi(argv[1]);
    const double timeout = atof(argv[2]);
    // XSTART_VERBOSE=1 lists every damage on standard error.
    const int verbose = getenv("XSTART_VERBOSE") != NULL;
    Display* d = XOpenDisplay(NULL);
    if (!d)
        return 2;
    int ev, er;
    if (!XDamageQueryExtension(d, &ev, &er))
        return 2;
    Damage dmg = XDamageCreate(d, DefaultRootWindow(d), XDamageReportRawRectangles);
    XSync(d, False);
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
    }
    const double t0 = now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    double first = 0, last = 0;
    int n = 0;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type != ev + XDamageNotify)
                continue;
            const double t = now();
            if (verbose) {
                const XDamageNotifyEvent* de = (const XDamageNotifyEvent*)&e;
                fprintf(stderr, "%.1f ms: %dx%d at %d,%d\n", (t - t0) * 1000, de->area.width,
                        de->area.height, de->area.x, de->area.y);
            }
            ++n;
            if (!first)
                first = t;
            last = t;
        }
        const double t = now();
        if (first && (t - last) * 1000 > quiet)
            break;
        if (t - t0 > timeout)
            break;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 1);
    }
    printf("first_ms=%.1f last_ms=%.1f events=%d\n", first ? (first - t0) * 1000 : -1,
           last ? (last - t0) * 1000 : -1, n);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    XDamageDestroy(d, dmg);
    XCloseDisplay(d);
    return first ? 0 : 1;
}
