#pragma once

#include <exception>
#include <string>

// The one exception type the program reports to the user. File and key-store errors are of it
// and name the file and the system's reason.
class Exception : public std::exception {
  public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}

    const std::string& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

  private:
    std::string FMessage;
};

// The text the exception display shows for a message: a full stop is added when the message is
// not empty and its last character's code lies above that of the full stop. A box never stands
// empty: a message with nothing in it shows kUnexpectedError.
std::string ExceptionDisplayText(const std::string& message);

inline constexpr const char* kUnexpectedError = "An unexpected error occurred.";

// The exception being handled, as an Exception with a text the user can read: an Exception as
// it is, a failed allocation as too little memory, any other exception by its own text and
// anything else as an unexpected error. Call it only inside a catch block.
Exception CurrentException();
