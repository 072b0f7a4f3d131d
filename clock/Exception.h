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
// not empty and its last character's code lies above that of the full stop.
std::string ExceptionDisplayText(const std::string& message);
