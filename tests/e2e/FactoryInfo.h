#pragma once

#include <array>
#include <string>
#include <vector>

// What the bundle's plug-in factory says about itself, read straight through
// the VST3 interfaces.
struct FactoryClass
{
    std::array<unsigned char, 16> cid {};
    std::string category, name;
    int cardinality = 0;
    // from the second factory interface
    unsigned classFlags = 0;
    std::string subCategories, vendor, version, sdkVersion;
};

struct FactoryInfo
{
    bool loaded = false;
    std::string vendor, url, email;
    int flags = 0;
    std::vector<FactoryClass> classes;
};

FactoryInfo readFactory (const std::string& bundlePath);
