#pragma once

// The library of clip classes: every screen, bar, button and overlay is made
// here from the clip files by its class name, with the child names, frames,
// text styles and pictures that the files give.
//
//   auto button = ClipLibrary::make("CObtn");
//   button->field("txt")->setText("Okay");
//   button->gotoAndStop("chosen");
//
// The assets are looked for beside the program, in <exe dir>/../assets/:
// clips/ (the clip files), art/ (pictures, rendered at twice their size) and
// fonts/ (registered with the font database when the library loads).

#include "platform/stage/Clip.h"
#include "platform/stage/ClipLibraryModel.h"
#include "platform/stage/TextField.h"

#include <QtGui/QImage>

#include <map>
#include <memory>
#include <string_view>

namespace vellane::stage {

class ClipLibrary {
public:
    // Loads a library from an assets folder. Throws ClipLibraryError with the
    // file and line of every fault when a clip file is wrong or a picture is missing.
    static std::shared_ptr<ClipLibrary> load(const QString& assetsDir);

    // The library of the running program, loaded at first use from the
    // assets beside it (or from the folder given to useAssets beforehand).
    static ClipLibrary& shared();
    static void useAssets(const QString& assetsDir);
    // The assets folder beside the running program.
    static QString defaultAssetsDir();

    // A new clip of the class, from the shared library. A class that does
    // not exist throws ClipLibraryError naming it.
    static ClipPtr make(std::string_view className);

    ClipPtr create(std::string_view className) const;
    bool has(std::string_view className) const;
    const ClassDef* find(std::string_view className) const;
    QStringList classNames() const;  // sorted
    // A class's text style by name, or null.
    const TextStyleDef* style(const QString& name) const;

    // A picture below art/, by its path without ".png" ("ui/button"),
    // decoded once and shared.
    QImage picture(const QString& path) const;
    const QString& assetsDir() const { return assetsDir_; }

    // The family of each face role, and the text format that a style gives.
    static QString fontFamily(FontRole role);
    static TextFormat textFormat(const TextStyleDef& style, const TextDef& overrides = {});

private:
    ClipLibrary() = default;
    void build(Clip& clip, const ClassDef& cls) const;
    DisplayObjectPtr makeChild(const ChildDef& def) const;
    DisplayObjectPtr makeArt(const ChildDef& def) const;
    DisplayObjectPtr makeText(const ChildDef& def) const;
    DisplayObjectPtr makeRect(const ChildDef& def) const;
    DisplayObjectPtr makeGroup(const ChildDef& def) const;
    DisplayObjectPtr makeUse(const ChildDef& def) const;
    static void applyCommon(DisplayObject& object, const ChildDef& def);
    static void applyMasks(Clip& clip, const std::vector<ChildDef>& defs);

    QString assetsDir_;
    ClipSourceSet sources_;
    mutable std::map<QString, QImage> pictures_;
};

// Registers every face in a folder with the font database; returns how many loaded.
int registerFonts(const QString& fontsDir);

}  // namespace vellane::stage
