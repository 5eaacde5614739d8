#include "system_info.h"

#include <windows.h>
#include <cpuid.h>
#include <dxgi.h>

#include <algorithm>
#include <cstring>

#include "text_convert.h"

namespace {

// RtlGetVersion tells the truth where GetVersionEx answers for the program's manifest.
std::string os_version() {
    using rtl_get_version = LONG(WINAPI*)(OSVERSIONINFOW*);
    auto get = reinterpret_cast<rtl_get_version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!get || get(&info) != 0) return "";
    return "Windows " + std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + "." +
           std::to_string(info.dwBuildNumber);
}

std::string wine_version() {
    using get_version = const char*(CDECL*)();
    auto get = reinterpret_cast<get_version>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
    return get ? get() : "";
}

std::string cpu_model() {
    unsigned highest = __get_cpuid_max(0x80000000, nullptr);
    if (highest < 0x80000004) return "";
    char brand[49] = {};
    for (unsigned leaf = 0; leaf < 3; ++leaf) {
        unsigned regs[4];
        __get_cpuid(0x80000002 + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
        std::memcpy(brand + leaf * 16, regs, 16);
    }
    std::string text(brand);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// The driver's version as the display driver reports it to DXGI: four 16-bit parts.
std::string driver_version(LARGE_INTEGER version) {
    const auto part = [&](int shift) { return std::to_string((version.QuadPart >> shift) & 0xFFFF); };
    return part(48) + "." + part(32) + "." + part(16) + "." + part(0);
}

// Through DXGI, loaded only here: a system without it simply tells no adapter.
std::vector<gpu_adapter> gpus() {
    std::vector<gpu_adapter> found;
    HMODULE dxgi = LoadLibraryW(L"dxgi.dll");
    if (!dxgi) return found;
    using create_factory = HRESULT(WINAPI*)(REFIID, void**);
    auto create = reinterpret_cast<create_factory>(reinterpret_cast<void*>(GetProcAddress(dxgi, "CreateDXGIFactory1")));
    IDXGIFactory1* factory = nullptr;
    if (create && SUCCEEDED(create(__uuidof(IDXGIFactory1), reinterpret_cast<void**>(&factory)))) {
        IDXGIAdapter1* adapter = nullptr;
        for (UINT i = 0; factory->EnumAdapters1(i, &adapter) != DXGI_ERROR_NOT_FOUND; ++i) {
            DXGI_ADAPTER_DESC1 desc{};
            if (SUCCEEDED(adapter->GetDesc1(&desc)) && !(desc.Flags & DXGI_ADAPTER_FLAG_SOFTWARE)) {
                gpu_adapter gpu;
                gpu.name = narrow(desc.Description);
                LARGE_INTEGER version{};
                if (SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &version)))
                    gpu.driver_version = driver_version(version);
                found.push_back(gpu);
            }
            adapter->Release();
        }
        factory->Release();
    }
    FreeLibrary(dxgi);
    return found;
}

}  // namespace

system_info read_system_info() {
    system_info info;
    info.os_version = os_version();
    info.wine_version = wine_version();
    info.cpu_model = cpu_model();
    SYSTEM_INFO system{};
    GetNativeSystemInfo(&system);
    info.logical_processors = system.dwNumberOfProcessors;
    info.gpus = gpus();
    return info;
}
