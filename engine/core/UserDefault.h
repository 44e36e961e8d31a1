#pragma once
// The user's typed settings: booleans, integers, floats, doubles, texts and byte buffers
// under text keys, each read with a default for an absent key.
//
// Values live in memory and in one file, "defaults.xml" in the per-user settings directory
// ($XDG_CONFIG_HOME/<app>/). The file is read when the instance is made and rewritten by
// flush (and by the destructor when something changed) as a new file of mode 0600 renamed
// over the old one, so it is never seen half-written and only its owner can read it.
// Setters do not flush. Texts are kept up to their first NUL byte. Opening the store removes
// the temporaries an interrupted write left behind; a settings file that cannot be read as
// settings, or holds settings that cannot be read, is copied to "defaults.xml.damaged" (mode
// 0600, replacing an older copy) before the store starts without them, since the next flush
// replaces the file.
//
// Settings may also still sit in the legacy file "UserDefault.xml" in the caches directory
// ($XDG_CACHE_HOME/<app>/): a root element with one child element per key, whose text is
// the value ("true" for a true boolean, decimal numbers, plain text, base64 for bytes). Every
// getter first carries its key over from that file (storing it, flushing, and removing the
// element); every setter first removes the key's element. The file is deleted once its root
// holds no element, and nothing ever adds to it.
//
// Threads: main thread only; no lock.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Data.h"
#include "engine/core/Value.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace engine {

class UserDefault {
  public:
    // The instance, made on first use (the legacy file's path is computed once per process
    // before the first one).
    static UserDefault* getInstance();
    // Deletes the instance (which flushes pending changes first); the next getInstance
    // reads the settings file again.
    static void destroyInstance();

    virtual bool getBoolForKey(const char* key, bool defaultValue = false);
    virtual int getIntegerForKey(const char* key, int defaultValue = 0);
    virtual float getFloatForKey(const char* key, float defaultValue = 0.0f);
    virtual double getDoubleForKey(const char* key, double defaultValue = 0.0);
    virtual std::string getStringForKey(const char* key, const std::string& defaultValue = "");
    // A copy of the stored bytes, or of the default.
    virtual Data getDataForKey(const char* key, const Data& defaultValue = Data::Null);

    virtual void setBoolForKey(const char* key, bool value);
    virtual void setIntegerForKey(const char* key, int value);
    virtual void setFloatForKey(const char* key, float value);
    virtual void setDoubleForKey(const char* key, double value);
    virtual void setStringForKey(const char* key, const std::string& value);
    virtual void setDataForKey(const char* key, const Data& value);

    // Writes pending changes to the settings file.
    virtual void flush();
    // Removes the key from the settings (not from the legacy file) and flushes.
    virtual void deleteValueForKey(const char* key);

    virtual ~UserDefault();

    // The legacy file's full path (empty when the caches directory is unavailable).
    static const std::string& getXMLFilePath();
    // The settings file's full path (empty when the settings directory is unavailable).
    const std::string& getStoreFilePath() const { return _storePath; }

  protected:
    UserDefault();

  private:
    // One stored setting: a scalar or text in value, or a byte buffer in bytes.
    struct Entry {
        Value value;
        Data bytes;
        bool isBytes = false;
    };

    static void initXmlFilePath();
    // The key's element in the legacy file; *document then owns the parsed file.
    static tinyxml2::XMLElement* getXMLNodeForKey(const char* key,
                                                  std::unique_ptr<tinyxml2::XMLDocument>* document);
    // Removes the element and saves the document over the legacy file.
    static void deleteNode(std::unique_ptr<tinyxml2::XMLDocument> document,
                           tinyxml2::XMLElement* node);
    static void deleteNodeByKey(const char* key);

    // Carries the key over from the legacy file: parse turns the element's text into the
    // value (false leaves the element in place), store keeps it. True when carried over.
    template <typename T, typename Parse, typename Store>
    bool migrate(const char* key, T* result, Parse parse, Store store);

    // The element an entry is written as in the settings file, its text in *text; two entries
    // written alike are the same setting (so 0 and -0 differ).
    static const char* written(const Entry& entry, std::string* text);
    const Entry* find(const char* key) const;
    void store(const char* key, Entry entry);
    void load();
    // Copies the unreadable settings file's bytes beside it; true when the copy is in place.
    bool keepDamagedCopy(const Data& bytes) const;

    std::string _storePath;
    std::unordered_map<std::string, Entry> _entries;
    bool _dirty = false;

    static UserDefault* s_userDefault;
    static std::string s_filePath;
    static bool s_isFilePathInitialized;
};

}  // namespace engine
