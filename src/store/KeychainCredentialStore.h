#pragma once

#include "store/CredentialStore.h"

#include <chrono>

namespace tarnvale::store {

// The platform credential storage through qtkeychain (Secret Service on
// Linux, Credential Manager on Windows, Keychain on macOS). Every job has
// its own time-out: a locked keyring can otherwise wait forever.
class KeychainCredentialStore final : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

protected:
    QCoro::Task<std::optional<QString>> doRead(QString key) override;
    QCoro::Task<void> doWrite(QString key, QString value) override;
    QCoro::Task<void> doRemove(QString key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeout;
};

} // namespace tarnvale::store
