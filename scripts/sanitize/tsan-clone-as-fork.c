// Loaded into every program of the ThreadSanitizer run (LD_PRELOAD). QProcess (Qt 6.4) starts a program
// with clone(CLONE_VM | CLONE_VFORK | CLONE_PIDFD): the child runs on the parent's memory until it
// executes the program, and ThreadSanitizer's clone() handling then runs the child's bookkeeping on the
// parent's state. After a multi-threaded parent starts a program that way, its calling thread ignores
// every lock it takes from then on (ThreadSanitizer's "ignore everything after a multi-threaded fork",
// meant for the child), and each member guarded by a mutex that this thread sets is reported as a race.
// ThreadSanitizer itself turns vfork() into fork() for this reason; this does the same for clone(): the
// child gets memory of its own, so the parent's state is left alone. Nothing else about starting the
// program changes: the child still runs Qt's function, and the parent still gets the child's pidfd.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

int clone(int (*aFunction)(void*), void* aStack, int aFlags, void* aArgument, ...) {
    va_list rest;
    va_start(rest, aArgument);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((aFlags & (CLONE_VM | CLONE_VFORK)) == (CLONE_VM | CLONE_VFORK) && !(aFlags & CLONE_THREAD)) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(aFunction(aArgument));
        if (pid > 0 && (aFlags & CLONE_PIDFD)) {
            // What CLONE_PIDFD would have written into the parent's slot (close-on-exec, as that is).
            const int pidfd = (int)syscall(SYS_pidfd_open, pid, 0);
            if (pidfd < 0)
                return -1;
            *(int*)parentTid = pidfd;
        }
        return pid;
    }
    typedef int (*TClone)(int (*)(void*), void*, int, void*, pid_t*, void*, pid_t*);
    static TClone next;
    if (!next)
        next = (TClone)dlsym(RTLD_NEXT, "clone");
    return next(aFunction, aStack, aFlags, aArgument, parentTid, tls, childTid);
}
