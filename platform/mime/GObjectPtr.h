#pragma once
#include <glib-object.h>

#include <memory>

namespace platform::mime {

// Owner of one GObject reference (GMime messages, parts, streams, filters, address lists).
struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) g_object_unref(object);
    }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference that the caller already holds (a *_new result).
template <typename T>
GObjectPtr<T> Adopt(T* object) {
    return GObjectPtr<T>(object);
}

// Adds a reference of our own to an object that someone else owns.
template <typename T>
GObjectPtr<T> Share(T* object) {
    if (object) g_object_ref(object);
    return GObjectPtr<T>(object);
}

}  // namespace platform::mime
