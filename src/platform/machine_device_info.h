// The device id: the machine id hashed with the app id (HMAC-SHA-256, keyed by the machine id),
// so the id is stable for this game on this machine and tells nothing about the raw machine id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/outside_services.h"

namespace td::platform {

class MachineDeviceInfo : public DeviceInfo {
public:
    explicit MachineDeviceInfo(std::string appId,
                               std::vector<std::filesystem::path> machineIdFiles = {"/etc/machine-id",
                                                                                    "/var/lib/dbus/machine-id"});
    // 32 lowercase hex digits; empty when no machine id can be read.
    std::string DeviceId() override;

    // Exposed for tests.
    static std::string DeriveId(const std::string& machineId, const std::string& appId);

private:
    std::string appId_;
    std::vector<std::filesystem::path> files_;
    std::string cached_;
    bool warned_ = false;
};

// SHA-256 of `data` (32 bytes) and the HMAC built on it.
std::string Sha256(const std::string& data);
std::string HmacSha256(const std::string& key, const std::string& message);

}  // namespace td::platform
