// Receives the attribution service's conversion and attribution results. The game acts on none
// of them; they are noted in the log so a developer can see them arrive.
#pragma once

#include <string>

#include "engine/core/engine.h"

namespace td {

class AttributionCallbacks : public Behaviour {
public:
    void OnConversionDataSuccess(const std::string& data) { Debug::Log("attribution conversion data: " + data); }
    void OnConversionDataFail(const std::string& error) { Debug::LogWarning("attribution conversion failed: " + error); }
    void OnAppOpenAttribution(const std::string& data) { Debug::Log("attribution app open: " + data); }
    void OnAppOpenAttributionFailure(const std::string& error) {
        Debug::LogWarning("attribution app open failed: " + error);
    }
};

}  // namespace td
