// A pad for machines without /dev/input: preloaded into a program (or linked into a test), it shows the
// files of the folder named by FENNICK_TEST_INPUT_FOLDER as /dev/input, the way the window system's
// joystick code finds pads there: opendir and inotify_add_watch on the folder, open of each eventN, the
// evdev ioctls and reads of struct input_event.
//
// In the folder, eventN is a FIFO that carries the pad's input events, and axes-eventN holds the current
// value of every absolute axis as ABS_CNT native ints (the kernel's answer to EVIOCGABS). Every eventN is
// an X-Box 360 pad as the kernel's xpad driver describes one. Creating and removing eventN plugs and
// unplugs it. Without the variable, every call goes straight through.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

static const char kDevicePrefix[] = "/dev/input/";
static const char kDeviceFolder[] = "/dev/input";
static const char kPadName[] = "Microsoft X-Box 360 pad";
// USB ids of the pad: the window system's gamepad mapping database knows this one by them.
static const struct input_id kPadId = {BUS_USB, 0x045e, 0x028e, 0x0104};
static const int kPadButtons[] = {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR,
                                  BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
static const int kPadAxes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_HAT0X, ABS_HAT0Y};

enum { kMaxOpenPads = 16 };

// A pad opened through the shim: the descriptor and the FIFO it is, so that a descriptor number reused
// for another file after the pad was closed is not taken for the pad.
struct OpenPad {
    int fd;
    dev_t device;
    ino_t inode;
    char axesPath[4096];
};

static struct {
    struct OpenPad pads[kMaxOpenPads];
    int (*open)(const char*, int, ...);
    int (*ioctl)(int, unsigned long, ...);
    DIR* (*opendir)(const char*);
    int (*inotifyAddWatch)(int, const char*, uint32_t);
} shim;

static void findRealFunctions(void) {
    if (shim.open == NULL) {
        shim.open = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
        shim.ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
        shim.opendir = (DIR * (*)(const char*)) dlsym(RTLD_NEXT, "opendir");
        shim.inotifyAddWatch = (int (*)(int, const char*, uint32_t))dlsym(RTLD_NEXT, "inotify_add_watch");
    }
}

static const char* padFolder(void) { return getenv("FENNICK_TEST_INPUT_FOLDER"); }

// The folder's path for /dev/input or a file in it; NULL for any other path.
static const char* redirected(const char* path, char* buffer, size_t size) {
    const char* folder = padFolder();
    if (folder == NULL || path == NULL) {
        return NULL;
    }
    if (strcmp(path, kDeviceFolder) == 0) {
        return folder;
    }
    if (strncmp(path, kDevicePrefix, sizeof kDevicePrefix - 1) != 0) {
        return NULL;
    }
    const char* name = path + sizeof kDevicePrefix - 1;
    if ((size_t)snprintf(buffer, size, "%s/%s", folder, name) >= size) {
        return NULL;
    }
    return buffer;
}

// Whether the slot holds a pad whose descriptor still is that FIFO.
static int stillOpen(const struct OpenPad* pad) {
    struct stat status;
    return pad->axesPath[0] != '\0' && fstat(pad->fd, &status) == 0 && status.st_dev == pad->device &&
           status.st_ino == pad->inode;
}

static struct OpenPad* padOf(int fd) {
    for (int i = 0; i < kMaxOpenPads; ++i) {
        if (shim.pads[i].fd == fd && stillOpen(&shim.pads[i])) {
            return &shim.pads[i];
        }
    }
    return NULL;
}

// A FIFO opened for reading and writing never reads as ended, like a device: a reader alone would read
// end-of-file until a writer comes, and the joystick code reads until an error.
static int openPad(const char* folderPath, const char* devicePath) {
    const int fd = shim.open(folderPath, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        return fd;
    }
    for (int i = 0; i < kMaxOpenPads; ++i) {
        struct OpenPad* pad = &shim.pads[i];
        if (!stillOpen(pad)) {
            pad->fd = fd;
            pad->device = status.st_dev;
            pad->inode = status.st_ino;
            snprintf(pad->axesPath, sizeof pad->axesPath, "%s/axes-%s", padFolder(),
                     devicePath + sizeof kDevicePrefix - 1);
            return fd;
        }
    }
    return fd;
}

static int openWith(const char* path, int flags, va_list arguments) {
    findRealFunctions();
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(arguments, int) : 0;
    char buffer[4096];
    const char* folderPath = redirected(path, buffer, sizeof buffer);
    if (folderPath == NULL) {
        return shim.open(path, flags, mode);
    }
    return openPad(folderPath, path);
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith(path, flags, arguments);
    va_end(arguments);
    return fd;
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openWith(path, flags, arguments);
    va_end(arguments);
    return fd;
}

DIR* opendir(const char* path) {
    findRealFunctions();
    char buffer[4096];
    const char* folderPath = redirected(path, buffer, sizeof buffer);
    return shim.opendir(folderPath != NULL && strcmp(path, kDeviceFolder) == 0 ? folderPath : path);
}

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
    findRealFunctions();
    char buffer[4096];
    const char* folderPath = redirected(path, buffer, sizeof buffer);
    return shim.inotifyAddWatch(fd, folderPath != NULL && strcmp(path, kDeviceFolder) == 0 ? folderPath : path,
                                mask);
}

static void setBit(unsigned char* bits, size_t size, int bit) {
    if ((size_t)bit / 8 < size) {
        bits[bit / 8] |= (unsigned char)(1u << (bit % 8));
    }
}

static int isAxis(int code) {
    for (size_t i = 0; i < sizeof kPadAxes / sizeof kPadAxes[0]; ++i) {
        if (kPadAxes[i] == code) {
            return 1;
        }
    }
    return 0;
}

// The axis as the pad reports it: sticks signed 16 bits, triggers 8 bits, the d-pad's hat -1 to 1; the
// value from the axes file.
static int describeAxis(const struct OpenPad* pad, int code, struct input_absinfo* info) {
    if (!isAxis(code)) {
        errno = EINVAL;
        return -1;
    }
    memset(info, 0, sizeof *info);
    if (code == ABS_Z || code == ABS_RZ) {
        info->maximum = 255;
    } else if (code == ABS_HAT0X || code == ABS_HAT0Y) {
        info->minimum = -1;
        info->maximum = 1;
    } else {
        info->minimum = -32768;
        info->maximum = 32767;
        info->fuzz = 16;
        info->flat = 128;
    }
    int values[ABS_CNT] = {0};
    const int fd = shim.open(pad->axesPath, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        if (read(fd, values, sizeof values) != (ssize_t)sizeof values) {
            memset(values, 0, sizeof values);
        }
        close(fd);
    }
    info->value = values[code];
    return 0;
}

static int answerEvdev(const struct OpenPad* pad, unsigned long request, void* argument) {
    const unsigned int number = _IOC_NR(request);
    const size_t size = _IOC_SIZE(request);
    if (number >= _IOC_NR(EVIOCGBIT(0, 0)) && number < _IOC_NR(EVIOCGBIT(EV_MAX, 0)) + 1) {
        unsigned char* bits = argument;
        memset(bits, 0, size);
        const unsigned int type = number - _IOC_NR(EVIOCGBIT(0, 0));
        if (type == 0) {
            setBit(bits, size, EV_SYN);
            setBit(bits, size, EV_KEY);
            setBit(bits, size, EV_ABS);
        } else if (type == EV_KEY) {
            for (size_t i = 0; i < sizeof kPadButtons / sizeof kPadButtons[0]; ++i) {
                setBit(bits, size, kPadButtons[i]);
            }
        } else if (type == EV_ABS) {
            for (size_t i = 0; i < sizeof kPadAxes / sizeof kPadAxes[0]; ++i) {
                setBit(bits, size, kPadAxes[i]);
            }
        }
        return (int)size;
    }
    if (number >= _IOC_NR(EVIOCGABS(0)) && number < _IOC_NR(EVIOCGABS(ABS_MAX)) + 1) {
        return describeAxis(pad, (int)(number - _IOC_NR(EVIOCGABS(0))), argument);
    }
    if (request == EVIOCGID) {
        memcpy(argument, &kPadId, sizeof kPadId);
        return 0;
    }
    if (number == _IOC_NR(EVIOCGNAME(0)) && _IOC_DIR(request) == _IOC_READ) {
        if (size == 0) {
            return 0;
        }
        snprintf(argument, size, "%s", kPadName);
        return (int)strlen(argument) + 1;
    }
    errno = EINVAL;
    return -1;
}

int ioctl(int fd, unsigned long request, ...) {
    findRealFunctions();
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (padFolder() != NULL && _IOC_TYPE(request) == 'E') {
        const struct OpenPad* pad = padOf(fd);
        if (pad != NULL) {
            return answerEvdev(pad, request, argument);
        }
    }
    return shim.ioctl(fd, request, argument);
}
