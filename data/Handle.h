#pragma once

namespace ExamData {

// The system's name of an open file, folder, pipe or socket: a descriptor on POSIX systems, a
// HANDLE on Windows.
#ifdef _WIN32
using NativeHandle = void *;
#else
using NativeHandle = int;
#endif

// An open handle of the system, closed when the object goes. The suite's one owner of a
// descriptor or HANDLE: the file layer, the exam recorder, the install steps and the programs
// hold theirs in it. Implemented with the file layer of each system.
class Handle {
public:
    // None: what a failed open gives too.
    Handle();
    // Takes `native` over; a failed open's result (-1, or INVALID_HANDLE_VALUE or null on
    // Windows) is none.
    explicit Handle(NativeHandle native);
    Handle(Handle &&other) noexcept;
    // Closes what this one holds, then takes over `other`'s.
    Handle &operator=(Handle &&other) noexcept;
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle();

    // Whether it holds an open handle.
    explicit operator bool() const;
    NativeHandle get() const { return m_native; }

    // Closes now, for a close that can fail on writing: true when it did not, false with the
    // system's reason in errno. Either way the handle is released and none is held.
    bool close();

private:
    NativeHandle m_native;
};

} // namespace ExamData
