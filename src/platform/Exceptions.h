#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of every exception the platform raises into program code.
class RuntimeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A missing object was used.
class NilObjectException : public RuntimeException {
 public:
  explicit NilObjectException(const std::string& what = "NilObjectException: object is Nil")
      : RuntimeException(what) {}
};

// A control, menu or message box was touched off the main thread.
class ThreadAccessingUIException : public RuntimeException {
 public:
  explicit ThreadAccessingUIException(
      const std::string& what =
          "ThreadAccessingUIException: user interface used off the main thread")
      : RuntimeException(what) {}
};

// Unwinds a stopped cooperative thread from its yield; ended quietly by the thread runner.
class ThreadEndException : public RuntimeException {
 public:
  ThreadEndException() : RuntimeException("ThreadEndException") {}
};

// A run-time cast to a class the object does not belong to.
class IllegalCastException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// A serialized property list that does not fit the object it is applied to.
class PropertyListException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

}  // namespace platform
