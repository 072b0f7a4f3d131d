#include "Exception.h"

#include <new>

std::string ExceptionDisplayText(const std::string& message) {
    if (message.empty()) {
        return kUnexpectedError;
    }
    // In UTF-8 every byte of a character beyond ASCII is 0x80 or above, so looking at the last
    // byte alone gives the same answer as looking at the last character's code.
    const auto last = static_cast<unsigned char>(message.back());
    return last > '.' ? message + "." : message;
}

Exception CurrentException() {
    try {
        throw;
    } catch (const Exception& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return Exception("There is not enough memory");
    } catch (const std::exception& e) {
        return Exception(e.what());
    } catch (...) {
        return Exception("");
    }
}
