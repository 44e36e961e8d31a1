#pragma once
// A process-wide registry from class names to records able to create an object of the class.
//
// Each registrable class names its parameterless creation operation in a TypeInfo record;
// building the record enters it into the registry, and the first record under a name wins.
// The engine is linked as a static library, whose unreferenced object files the linker
// leaves out together with any static record inside them. So a module registers its classes
// from one registration function holding the records as function-local statics (built on
// the first call, entered once), and the program calls that function at start-up, before
// anything looks a name up:
//
//     void registerWidgetTypes() {
//         static const ObjectFactory::TypeInfo button("Button", &Button::createInstance);
//         ...
//     }
//
// Threads: registration happens at start-up on the main thread, before other threads exist;
// afterwards the registry is only read.

#include <functional>
#include <string>
#include <unordered_map>

namespace engine {

class Ref;

class ObjectFactory {
  public:
    // Returns a new autoreleased object, or null.
    using Instance = Ref* (*)();
    using InstanceFunc = std::function<Ref*()>;

    struct TypeInfo {
        TypeInfo() = default;
        // Stores the name and the creator (with an empty function object), then registers a
        // copy of itself.
        TypeInfo(const std::string& type, Instance instance);
        TypeInfo(const TypeInfo& other) = default;
        TypeInfo& operator=(const TypeInfo& other) = default;
        ~TypeInfo();

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // The registry, made empty on the first call. It is never destroyed.
    static ObjectFactory* getInstance();

    // Enters a copy of the record under its class name, unless the name is already there.
    void registerType(const TypeInfo& t);

    bool isTypeRegistered(const std::string& name) const;

    // A new object of the named class (through the creator, else the function object), or
    // null when the name is unknown or the record cannot create.
    Ref* createObject(const std::string& name) const;

    virtual ~ObjectFactory();

  private:
    ObjectFactory();

    std::unordered_map<std::string, TypeInfo> _typeMap;
};

}  // namespace engine
