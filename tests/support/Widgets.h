#pragma once
// Finding a window's parts by their object names.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace quib::test {

// The child of that type and name anywhere below root; a failure of the test (and null) when
// there is none, so a renamed widget reads as such instead of as a crash further on.
template <class T>
T* child(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no " << T::staticMetaObject.className() << " named \"" << name
                              << "\" in " << root.metaObject()->className();
    return found;
}

}  // namespace quib::test
