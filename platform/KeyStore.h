#pragma once

#include "clock/Platform.h"

// The per-user key store under the XDG config directory.
class TXdgKeyStore final : public IKeyStore {
  public:
    std::string ReadString(const std::string& group, const std::string& key) override;
};
