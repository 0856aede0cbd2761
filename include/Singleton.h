#pragma once

// Lazily created process-wide instance; Destroy() lets tests tear it down.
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
