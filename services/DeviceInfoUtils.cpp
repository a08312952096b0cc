/*
 * Collects facts about the machine for the device-info dictionary. Display and graphics values are
 * pushed in through the setters and kept in process-wide state behind one mutex; processor, memory
 * and system facts are read afresh from /proc, /sys, /etc/os-release and system calls. A source
 * that is missing or unreadable yields an empty string, zero or a fixed fallback, so callers get a
 * value and not an error.
 */
#include "services/DeviceInfoUtils.h"

#include "services/AndroidHelper.h"
#include "services/BaseUtilities.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <thread>

namespace Korvo::Utility {
namespace {

// Function-local statics are built on first use, so these three accessors work even when called
// during another file's static initialisation. The references to the two states must be used only
// with this mutex held.
std::mutex& InfoMutex() {
    static std::mutex m;
    return m;
}
DisplayInfo& DisplayState() {
    static DisplayInfo d;
    return d;
}
GraphicsInfo& GraphicsState() {
    static GraphicsInfo g;
    return g;
}

std::string Trim(std::string s) {
    const char* ws = " \t\r\n";
    // For a string of only blanks find_first_not_of gives npos and the whole text is erased. The
    // next line then also finds npos, and npos + 1 wraps to 0, a harmless erase on an empty
    // string.
    s.erase(0, s.find_first_not_of(ws));
    s.erase(s.find_last_not_of(ws) + 1);
    return s;
}

std::string FirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in && std::getline(in, line)) return Trim(line);
    return {};
}

// The value of the first "key : value" line of /proc/cpuinfo with this key.
std::string CpuInfoField(const std::string& key) {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Keys are padded before the colon, as in "cpu MHz\t\t: 2400.000", so they are trimmed
        // before comparing. The split is at the first colon, so later ones stay in the value.
        if (Trim(line.substr(0, colon)) == key) return Trim(line.substr(colon + 1));
    }
    return {};
}

std::string OsReleasePrettyName() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // 12 is the length of "PRETTY_NAME=". The line PRETTY_NAME="Some Linux 1" leaves the
            // quoted value, and the next step cuts its first and last character.
            std::string v = line.substr(12);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

} // namespace

void DeviceInfoUtils::SetDisplay(const DisplayInfo& display) {
    std::lock_guard lock(InfoMutex());
    DisplayState() = display;
}

DisplayInfo DeviceInfoUtils::Display() {
    std::lock_guard lock(InfoMutex());
    // The copy is made before the lock is released, so the caller can read it without the mutex.
    return DisplayState();
}

void DeviceInfoUtils::SetGraphics(const GraphicsInfo& graphics) {
    std::lock_guard lock(InfoMutex());
    GraphicsState() = graphics;
}

GraphicsInfo DeviceInfoUtils::Graphics() {
    std::lock_guard lock(InfoMutex());
    return GraphicsState();
}

nlohmann::ordered_json DeviceInfoUtils::GetDeviceInfoDict() {
    // Each copy is consistent in itself, but the lock is released between the two, so a setter may
    // run in between. ordered_json keeps the keys in the order they are added here.
    const DisplayInfo d = Display();
    const GraphicsInfo g = Graphics();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["resolution"] =
        std::to_string(d.width) + " x " + std::to_string(d.height) + " @ " + std::to_string(d.refreshRate) + "Hz";
    j["dpi"] = d.dpi;
    j["device_model"] = BaseUtilities::GetModel();
    j["system_memory_size"] = SystemMemoryMB();
    j["graphics_device_name"] = g.deviceName;
    j["graphics_device_type"] = g.deviceType;
    j["graphics_device_version"] = g.deviceVersion;
    j["graphics_memory_size"] = g.memorySizeMB;
    j["graphics_multi_threaded"] = g.multiThreaded;
    j["graphics_shaderLevel"] = g.shaderLevel;
    j["max_texture_size"] = g.maxTextureSize;
    j["supports_3d_textures"] = g.supports3DTextures;
    j["supports_computeShaders"] = g.supportsComputeShaders;
    j["supports_instancing"] = g.supportsInstancing;
    j["processor_count"] = ProcessorCount();
    j["processor_frequency"] = ProcessorFrequencyMHz();
    j["processor_type"] = AndroidHelper::GetCPUInfo();
    return j;
}

std::string DeviceInfoUtils::DeviceModel() {
    std::string vendor = FirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // Without a product name the vendor alone is not used.
    if (product.empty()) return "Desktop";
    return vendor.empty() ? product : vendor + " " + product;
}

std::string DeviceInfoUtils::OperatingSystem() {
    utsname u{};
    std::string text;
    if (uname(&u) == 0) text = std::string(u.sysname) + " " + u.release;
    const std::string distro = OsReleasePrettyName();
    // The parts join as "Linux 6.1.0 / Some Linux 1"; if uname fails, the distribution name stands
    // alone with no separator.
    if (!distro.empty()) text += (text.empty() ? "" : " / ") + distro;
    return text.empty() ? "Unknown OS" : text;
}

int DeviceInfoUtils::SystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf returns -1 for a value it cannot tell, which is reported as 0 MB.
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, since the byte count can pass a 32-bit long. 4194304 pages of
    // 4096 bytes give 16384 MB.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int DeviceInfoUtils::ProcessorCount() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; callers get at least 1.
    return n == 0 ? 1 : static_cast<int>(n);
}

int DeviceInfoUtils::ProcessorFrequencyMHz() {
    std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    if (!khz.empty()) {
        try {
            // The kernel gives this in kHz, so 3600000 becomes 3600. If the text does not parse,
            // the exception is dropped and /proc/cpuinfo is tried next.
            return static_cast<int>(std::stoll(khz) / 1000);
        } catch (const std::exception&) {
        }
    }
    std::string mhz = CpuInfoField("cpu MHz");
    try {
        // The value has a fraction, so it is rounded and not cut: 2399.998 gives 2400.
        return mhz.empty() ? 0 : static_cast<int>(std::lround(std::stod(mhz)));
    } catch (const std::exception&) {
        return 0;
    }
}

std::string DeviceInfoUtils::ProcessorName() {
    std::string name = CpuInfoField("model name");
    if (name.empty()) name = CpuInfoField("Hardware"); // ARM boards
    return name;
}

} // namespace Korvo::Utility
