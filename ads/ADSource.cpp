/*
 * Find compares names exactly, case included, and returns the address of Max's one static object,
 * which callers must not delete.
 */
#include "ads/ADSource.h"

#include "ads/AdSettings.h"

namespace Korvo::Ads {

const ADSource& ADSource::Max() {
    static const ADSource max{"max", "None", AdSettings::FallbackManualId(), AdSettings::FallbackPassiveId()};
    return max;
}

const ADSource* ADSource::Find(std::string_view name) {
    if (name == Max().name) return &Max();
    return nullptr;
}

} // namespace Korvo::Ads
