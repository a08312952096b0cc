#pragma once
// Hardware description of the device. On the desktop the display and graphics values come
// from whichever backend draws (it calls SetDisplay/SetGraphics); the rest is read from the OS.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Korvo::Utility {

struct DisplayInfo {
    int width = 1080; // a phone-shaped default until a backend reports its window
    int height = 1920;
    int refreshRate = 60;
    float dpi = 96.0f;
};

struct GraphicsInfo {
    std::string deviceName = "Null Device";
    std::string deviceType = "Null";
    std::string deviceVersion = "NULL 1.0 [1.0]";
    int memorySizeMB = 0;
    bool multiThreaded = false;
    int shaderLevel = 0;
    int maxTextureSize = 0;
    bool supports3DTextures = false;
    bool supportsComputeShaders = false;
    bool supportsInstancing = false;
};

class DeviceInfoUtils {
public:
    static void SetDisplay(const DisplayInfo& display);
    static DisplayInfo Display();
    static void SetGraphics(const GraphicsInfo& graphics);
    static GraphicsInfo Graphics();

    // The device-information map of the app-config request, keys in their fixed order.
    static nlohmann::ordered_json GetDeviceInfoDict();

    // Desktop answers. The model is the machine's product name (e.g. from the firmware
    // tables), else "Desktop"; the OS text is the kernel name, release and distribution.
    static std::string DeviceModel();
    static std::string OperatingSystem();
    static int SystemMemoryMB();
    static int ProcessorCount();
    static int ProcessorFrequencyMHz();
    // The processor's model name, empty when unknown.
    static std::string ProcessorName();
};

} // namespace Korvo::Utility
