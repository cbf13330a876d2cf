/*
 * Opens the plug-in bundle's shared library with dlopen and reads the factory's own description of
 * itself and its classes through the raw VST3 interfaces, with no host framework in between.
 * Control runs ModuleEntry, GetPluginFactory, the queries, and then releases, ModuleExit and
 * dlclose, in that order. The returned `loaded` flag is true only if the library opened, all three
 * symbols resolved, ModuleEntry succeeded and a factory came back; otherwise the result keeps its
 * defaults. Every string is copied into a std::string before the library is unloaded.
 */
#include "FactoryInfo.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <cstring>
#include <dlfcn.h>

using namespace Steinberg;

FactoryInfo readFactory (const std::string& bundlePath)
{
    FactoryInfo result;
    // The path assumes the Linux x86_64 layout inside the bundle.
    const auto library = bundlePath + "/Contents/x86_64-linux/Tarvik_Ambrivel_EQ.so";
    void* handle = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return result;

    using Entry = bool (*) (void*);
    using Exit = bool (*)();
    using GetFactory = IPluginFactory* (*)();
    auto moduleEntry = reinterpret_cast<Entry> (dlsym (handle, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<Exit> (dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (handle, "GetPluginFactory"));

    // Because of short-circuiting, ModuleEntry is called only once all three symbols are found,
    // and ModuleExit below only runs after a successful entry.
    if (moduleEntry != nullptr && moduleExit != nullptr && getFactory != nullptr && moduleEntry (handle))
    {
        if (auto* factory = getFactory())
        {
            result.loaded = true;
            PFactoryInfo info;
            factory->getFactoryInfo (&info);
            result.vendor = info.vendor;
            result.url = info.url;
            result.email = info.email;
            result.flags = info.flags;

            // factory2 starts as null, so if the second factory interface is not supported it
            // stays absent and the class loop fills in only the basic fields.
            IPluginFactory2* factory2 = nullptr;
            factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

            for (int32 i = 0; i < factory->countClasses(); ++i)
            {
                FactoryClass c;
                PClassInfo ci;
                factory->getClassInfo (i, &ci);
                // The class ID is the 16-byte TUID, copied byte for byte.
                std::memcpy (c.cid.data(), ci.cid, 16);
                c.category = ci.category;
                c.name = ci.name;
                c.cardinality = ci.cardinality;

                PClassInfo2 ci2;
                // Classes without the second interface keep FactoryClass's defaults: zero flags
                // and empty strings.
                if (factory2 != nullptr && factory2->getClassInfo2 (i, &ci2) == kResultOk)
                {
                    c.classFlags = ci2.classFlags;
                    c.subCategories = ci2.subCategories;
                    c.vendor = ci2.vendor;
                    c.version = ci2.version;
                    c.sdkVersion = ci2.sdkVersion;
                }

                result.classes.push_back (c);
            }

            // The interface obtained through queryInterface carries its own reference, so it is
            // released separately from the factory.
            if (factory2 != nullptr)
                factory2->release();
            factory->release();
        }

        moduleExit();
    }

    // dlclose comes only after every factory object has been released and ModuleExit has run.
    dlclose (handle);
    return result;
}
