#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace files {

// Why an operation has no value, for a person to read: the library's own text where it gave one.
// Converts to any Result, so a reader answers `return files::Failure{why};`.
struct Failure
{
    QString reason;
};

// A reader's answer: the value, or the reason there is none. It reads like std::optional
// (`if (result)`, `*result`, `result->`) so that a caller that only needs to know whether there
// is a value stays short; error() says why there is none.
template <typename T>
class [[nodiscard]] Result
{
public:
    Result(const T &value) : m_value(value) {}
    Result(T &&value) : m_value(std::move(value)) {}
    Result(Failure failure) : m_error(std::move(failure.reason)) {}

    bool has_value() const { return m_value.has_value(); }
    bool ok() const { return has_value(); }
    explicit operator bool() const { return has_value(); }

    const T &operator*() const & { return *m_value; }
    T &operator*() & { return *m_value; }
    T &&operator*() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }
    T *operator->() { return &*m_value; }
    const T &value() const & { return m_value.value(); }
    T &&value() && { return std::move(m_value).value(); }
    template <typename U>
    T value_or(U &&otherwise) const & { return m_value.value_or(std::forward<U>(otherwise)); }

    // Empty when there is a value.
    const QString &error() const { return m_error; }

    // The value as an optional, for code that keeps "maybe a value" without the reason.
    const std::optional<T> &optional() const & { return m_value; }
    std::optional<T> optional() && { return std::move(m_value); }

private:
    std::optional<T> m_value;
    QString m_error;
};

// The answer of an operation that gives no value: done, or the reason it was not.
template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_error(std::move(failure.reason)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const QString &error() const { return m_error; }

private:
    QString m_error;
    bool m_failed = false;
};

} // namespace files
