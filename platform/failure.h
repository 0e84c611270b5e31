// How the program's actions on the system say what went wrong. An action gives
// std::optional<Failure> (nothing when it succeeded); a function that makes something gives
// Result<T>: the thing made, or the Failure that kept it from being made.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace quelmo {

struct Failure {
  // What went wrong, in words: the system's (strerror), which the caller's message puts beside
  // the path it worked on, or a whole message where the failing function knows what to say.
  std::string reason;

  bool operator==(const Failure&) const = default;
};

// The failure an errno value stands for.
inline Failure SystemFailure(int errorNumber) { return Failure{std::strerror(errorNumber)}; }

template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  Result(Failure failure) : value_(std::move(failure)) {}

  explicit operator bool() const { return std::holds_alternative<T>(value_); }
  T& operator*() { return std::get<T>(value_); }
  const T& operator*() const { return std::get<T>(value_); }
  T* operator->() { return &std::get<T>(value_); }
  const T* operator->() const { return &std::get<T>(value_); }
  // Only when there is no value.
  const Failure& failure() const { return std::get<Failure>(value_); }

 private:
  std::variant<T, Failure> value_;
};

}  // namespace quelmo
