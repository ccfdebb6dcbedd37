// One object of type T per thread, made on first use and destroyed when the
// thread ends. Use it for any per-thread state that has a destructor.
//
// A C++ thread_local with a destructor is not safe in the Windows modules:
// MinGW keeps such variables in emulated storage, and at a thread's end the
// runtime frees that storage before it runs their destructors. A destructor
// then frees what it reads from freed memory, which another thread may have
// taken meanwhile: the process heap is corrupted, and a map or list of any
// thread fails far from the cause. A fiber-local slot's callback runs once,
// while the object is whole. (Trivially destructible thread_local variables,
// pointers and numbers, are safe.)
// The slot's callback is code of the module that uses the template: a module
// unloaded while threads that used it still run (a plug-in) must not use it.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <cstdlib>

namespace fx {

template <class T>
class PerThread {
public:
    T& Get()
    {
        Key key = Slot();
        void* p = Load(key);
        if (!p) {
            p = new T;
            Store(key, p);
        }
        return *static_cast<T*>(p);
    }

private:
#ifdef _WIN32
    using Key = DWORD;
    static void WINAPI Destroy(void* p) { delete static_cast<T*>(p); }
    static Key Slot()
    {
        static const Key slot = [] {
            DWORD s = ::FlsAlloc(&Destroy);
            if (s == FLS_OUT_OF_INDEXES)
                std::abort();  // no per-thread state at all: nothing could run
            return s;
        }();
        return slot;
    }
    static void* Load(Key key) { return ::FlsGetValue(key); }
    static void Store(Key key, void* p) { ::FlsSetValue(key, p); }
#else
    using Key = pthread_key_t;
    static void Destroy(void* p) { delete static_cast<T*>(p); }
    static Key Slot()
    {
        static const Key slot = [] {
            pthread_key_t k;
            if (pthread_key_create(&k, &Destroy) != 0)
                std::abort();
            return k;
        }();
        return slot;
    }
    static void* Load(Key key) { return pthread_getspecific(key); }
    static void Store(Key key, void* p) { pthread_setspecific(key, p); }
#endif
};

} // namespace fx
