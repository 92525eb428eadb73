// Module state that lives until the process has gone. The engine may end
// the process from its worker while another thread still runs, so the
// state must never be destroyed by exit's static destructors.
#pragma once

#include <new>

template <class T> class process_state {
  public:
    process_state() { ::new (static_cast<void*>(storage_)) T(); }
    process_state(const process_state&) = delete;
    process_state& operator=(const process_state&) = delete;
    T& operator*() { return *std::launder(reinterpret_cast<T*>(storage_)); }

  private:
    alignas(T) unsigned char storage_[sizeof(T)];
};
