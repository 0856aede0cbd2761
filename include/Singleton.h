#pragma once

// Lazily created process-wide instance; Destroy() deletes it (the next Instance()
// creates a new one). Every shared object of the program is kept here, also those
// with an Instance() of their own, so that one owner (CoreSession) can start and stop
// them all; a class with a private constructor befriends Singleton<T>.
template <class T>
class Singleton
{
public:
    static T& Instance()
    {
        if (!s_instance)
            s_instance = new T;
        return *s_instance;
    }
    static bool Exists() { return s_instance != nullptr; }
    static void Destroy()
    {
        T* p = s_instance;
        s_instance = nullptr;
        delete p;
    }

private:
    static inline T* s_instance = nullptr;
};
