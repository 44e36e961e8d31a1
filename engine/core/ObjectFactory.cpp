/*
 * Building a TypeInfo registers a copy of it in the lazily created, never-destroyed factory. The
 * factory maps class names to records, and createObject looks a name up and calls the record's
 * creator.
 */
#include "engine/core/ObjectFactory.h"

namespace engine {

ObjectFactory::TypeInfo::TypeInfo(const std::string& type, Instance instance)
    : _class(type), _fun(instance) {
    // registerType copies *this, so the factory holds its own copy of the record.
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TypeInfo::~TypeInfo() {
    _class.clear();
    _fun = nullptr;
}

ObjectFactory* ObjectFactory::getInstance() {
    // Deliberately never destroyed: records are entered during start-up and read until exit.
    static ObjectFactory* const factory = new ObjectFactory();
    return factory;
}

ObjectFactory::ObjectFactory() { _typeMap.max_load_factor(1.0f); }

ObjectFactory::~ObjectFactory() { _typeMap.clear(); }

// emplace leaves an existing entry untouched, so a later record with the same name is dropped.
void ObjectFactory::registerType(const TypeInfo& t) { _typeMap.emplace(t._class, t); }

bool ObjectFactory::isTypeRegistered(const std::string& name) const {
    return _typeMap.count(name) > 0;
}

Ref* ObjectFactory::createObject(const std::string& name) const {
    auto found = _typeMap.find(name);
    if (found == _typeMap.end()) return nullptr;
    // The plain function pointer is tried first. A record with neither creator yields null.
    if (found->second._fun) return found->second._fun();
    if (found->second._func) return found->second._func();
    return nullptr;
}

}  // namespace engine
