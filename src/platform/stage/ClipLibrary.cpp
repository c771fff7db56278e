/*
 * Turns the clip files of an assets folder into trees of Clip and TextField objects. load() parses
 * the whole folder once and refuses it on any diagnostic; after that the definitions in sources_
 * are only read. create() looks up a class and build() makes its children through makeChild(),
 * which comes back here for groups and for classes used inside others. Pictures are decoded at
 * first use and kept per library. make() works on one library for the whole program, which
 * shared() loads when first needed and useAssets() drops.
 */
#include "platform/stage/ClipLibrary.h"

#include "platform/stage/ClipLibraryParser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>

namespace vellane::stage {

namespace {

// Both conversions use UTF-8, so names pass unchanged between the Qt strings of the definitions
// and the standard strings of the clips.
std::string text(const QString& s) {
    return s.toStdString();
}
QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A static inside a function is built at its first call, so it does not depend on the order in
// which other globals are set up.
QString& chosenAssetsDir() {
    static QString dir;
    return dir;
}

// Empty until shared() has loaded a library, and again after useAssets().
std::shared_ptr<ClipLibrary>& sharedLibrary() {
    static std::shared_ptr<ClipLibrary> library;
    return library;
}

}  // namespace

// Counts font files, not families. A file that Qt cannot load gives -1 and is passed over; a
// missing folder gives 0.
int registerFonts(const QString& fontsDir) {
    int loaded = 0;
    for (const QFileInfo& face :
         QDir(fontsDir).entryInfoList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}))
        if (QFontDatabase::addApplicationFont(face.absoluteFilePath()) >= 0) ++loaded;
    return loaded;
}

// Without an application object Qt cannot tell the program's path, so it is read from the Linux
// link to the running executable. A program at /srv/build/bin/app gives /srv/build/bin/../assets,
// cleaned to /srv/build/assets.
QString ClipLibrary::defaultAssetsDir() {
    // Beside the program: build/bin/../assets, and build/tests/../assets for the tests.
    const QString exe = QCoreApplication::instance()
                            ? QCoreApplication::applicationFilePath()
                            : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return QDir::cleanPath(QFileInfo(exe).path() + QStringLiteral("/../assets"));
}

std::shared_ptr<ClipLibrary> ClipLibrary::load(const QString& assetsDir) {
    const QString clipsDir = assetsDir + QStringLiteral("/clips");
    if (!QFileInfo(clipsDir).isDir())
        throw ClipLibraryError(
            QStringLiteral("no clip library at %1 (is the build complete?)").arg(clipsDir));

    std::shared_ptr<ClipLibrary> library(new ClipLibrary);
    library->assetsDir_ = assetsDir;
    const QString artDir = assetsDir + QStringLiteral("/art/");
    ClipParser parser;
    parser.parseTree(clipsDir);
    // Definitions name pictures by their path below art/ without the extension: "ui/button" is
    // looked for as art/ui/button.png, the same path that picture() opens later.
    parser.finish(
        [&](const QString& path) { return QFileInfo::exists(artDir + path + QStringLiteral(".png")); });
    // Every diagnostic goes into one exception, a line each, so that several faults can be mended
    // after a single run. No partly loaded library is handed out.
    if (!parser.diagnostics().empty()) {
        QStringList lines;
        for (const auto& d : parser.diagnostics()) lines << d.text();
        throw ClipLibraryError(QStringLiteral("the clip library does not load:\n") + lines.join(u'\n'));
    }
    library->sources_ = std::move(parser.result());

    // Text needs a GUI application; tools that only read the files have none.
    static QSet<QString> registered;
    // The absolute path is the key, so one folder named in two ways, relative and absolute, is
    // registered once. The set outlives each library, so loading again after useAssets() does not
    // register the same faces twice.
    const QString fonts = QDir(assetsDir + QStringLiteral("/fonts")).absolutePath();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && !registered.contains(fonts)) {
        // Noted before the attempt, so a folder without faces is tried and warned about only once.
        // A load without a GUI application notes nothing, which leaves the fonts to a later load
        // that has one.
        registered.insert(fonts);
        if (registerFonts(fonts) == 0)
            qWarning("No faces in %s: text is set in the system's faces", qPrintable(fonts));
        // The running face's figures are old-style; numbers within its text
        // take the figure face, as dice and codes do.
        TextField::drawFiguresOf(fontFamily(FontRole::Body), fontFamily(FontRole::Figures));
    }
    return library;
}

// Takes effect at the next shared() call, which loads from the new folder. The shared library is
// released here, so a reference obtained from shared() earlier must not be used afterwards.
void ClipLibrary::useAssets(const QString& assetsDir) {
    chosenAssetsDir() = assetsDir;
    sharedLibrary().reset();
}

ClipLibrary& ClipLibrary::shared() {
    auto& library = sharedLibrary();
    // If load() throws, the pointer stays empty and the next call tries again. An empty chosen
    // folder means the default one.
    if (!library) library = load(chosenAssetsDir().isEmpty() ? defaultAssetsDir() : chosenAssetsDir());
    return *library;
}

ClipPtr ClipLibrary::make(std::string_view className) {
    return shared().create(className);
}

// The pointer leads into sources_, so it is good only as long as this library lives.
const ClassDef* ClipLibrary::find(std::string_view className) const {
    auto it = sources_.classes.find(qtext(className));
    return it == sources_.classes.end() ? nullptr : &it->second;
}

bool ClipLibrary::has(std::string_view className) const {
    return find(className) != nullptr;
}

QStringList ClipLibrary::classNames() const {
    QStringList names;
    for (const auto& [name, cls] : sources_.classes) names << name;
    return names;  // the map keeps them sorted
}

const TextStyleDef* ClipLibrary::style(const QString& name) const {
    auto it = sources_.styles.find(name);
    return it == sources_.styles.end() ? nullptr : &it->second;
}

QImage ClipLibrary::picture(const QString& path) const {
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    QImage image(assetsDir_ + QStringLiteral("/art/") + path + QStringLiteral(".png"));
    // A failed read throws before anything is stored, so the next request tries the file again.
    if (image.isNull())
        throw ClipLibraryError(QStringLiteral("no picture %1 in %2/art").arg(path, assetsDir_));
    // Premultiplied ARGB is a format that Qt's raster painter draws quickly, so the conversion is
    // paid once here and not at each paint. QImage shares its pixels, so the cached and the
    // returned image are not two copies of them.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pictures_.emplace(path, image);
    return image;
}

// Body and Italic share a family; textFormat() tells them apart by the italic flag. Each name has
// to match the family that the font itself declares, or Qt picks a substitute.
QString ClipLibrary::fontFamily(FontRole role) {
    switch (role) {
        case FontRole::Title:
            return QStringLiteral("Pirata One");
        case FontRole::Body:
        case FontRole::Italic:
            return QStringLiteral("IM FELL English");
        case FontRole::Figures:
            return QStringLiteral("Liberation Serif");
        case FontRole::Readable:
            return QStringLiteral("Liberation Sans");
    }
    return {};
}

TextFormat ClipLibrary::textFormat(const TextStyleDef& style, const TextDef& overrides) {
    // Font, size, colour and alignment can be overridden one by one; bold, leading and letter
    // spacing come from the style alone. With a style of size 14, an override of 18 gives 18 and
    // none gives 14. Italic follows the role finally chosen, so overriding a Body style with the
    // Italic role slants it.
    const FontRole role = overrides.font.value_or(style.font);
    return TextFormat{.font = fontFamily(role),
                      .size = overrides.size.value_or(style.size),
                      .colour = overrides.colour.value_or(style.colour),
                      .bold = style.bold,
                      .italic = role == FontRole::Italic,
                      .align = overrides.align.value_or(style.align),
                      .leading = style.leading,
                      .letterSpacing = style.spacing};
}

// ---------------------------------------------------------------------------
// Making clips

ClipPtr ClipLibrary::create(std::string_view className) const {
    const ClassDef* cls = find(className);
    if (!cls)
        throw ClipLibraryError(
            QStringLiteral("no clip class \"%1\" in the clip library").arg(qtext(className)));
    ClipPtr clip = Clip::make();
    build(*clip, *cls);
    return clip;
}

void ClipLibrary::build(Clip& clip, const ClassDef& cls) const {
    clip.setTotalFrames(cls.frameCount);
    // Labels are stored by position from 0 while frames count from 1: an empty first entry
    // followed by "chosen" puts that label on frame 2 and leaves frame 1 without one.
    for (int i = 0; i < int(cls.frameLabels.size()); ++i)
        if (!cls.frameLabels[i].isEmpty()) clip.setFrameLabel(text(cls.frameLabels[i]), i + 1);
    for (const ChildDef& def : cls.children) {
        DisplayObjectPtr child = makeChild(def);
        // The child must be added before its frames are set, because setChildFrames() throws for
        // an object that is not a child of the clip.
        clip.addChild(child);
        if (def.frames) clip.setChildFrames(*child, def.frames->first, def.frames->last);
    }
    // Masks wait until all children exist, since a child may name a mask that is defined after it.
    applyMasks(clip, cls.children);
    clip.gotoAndStop(1);
}

DisplayObjectPtr ClipLibrary::makeChild(const ChildDef& def) const {
    // A new kind of child needs a case here; a value without one falls through to the exception,
    // which gives its place in the clip file.
    switch (def.kind) {
        case ChildKind::Art:
            return makeArt(def);
        case ChildKind::Text:
            return makeText(def);
        case ChildKind::Use:
            return makeUse(def);
        case ChildKind::Rect:
            return makeRect(def);
        case ChildKind::Group:
            return makeGroup(def);
    }
    throw ClipLibraryError(QStringLiteral("%1: unknown kind of child").arg(def.pos.where()));
}

// The makers call this before the object has a parent, so its name is already set when addChild()
// enters it in the parent's index. applyMasks() later finds the object by that name.
void ClipLibrary::applyCommon(DisplayObject& object, const ChildDef& def) {
    object.setName(text(def.name));
    object.setPosition(def.x, def.y);
    object.setScaleX(def.scaleX);
    object.setScaleY(def.scaleY);
    object.setRotation(def.rotation);
    object.setAlpha(def.alpha);
    object.setVisible(def.visible);
    object.setMouseEnabled(def.mouseEnabled);
    object.setCacheAsBitmap(def.cacheAsBitmap);
    object.setBlendMode(def.blend);
    if (def.tint) object.setColorTransform(ColorTransform::tint(*def.tint));
    if (auto* clip = dynamic_cast<Clip*>(&object)) clip->setMouseChildren(def.mouseChildren);
}

// Both names are looked up among the direct children of this one clip, so a mask works only
// between siblings. A pair that is not found is passed over without an error.
void ClipLibrary::applyMasks(Clip& clip, const std::vector<ChildDef>& defs) {
    for (const ChildDef& def : defs) {
        if (def.mask.isEmpty()) continue;
        auto target = clip.find(text(def.name));
        auto mask = clip.find(text(def.mask));
        if (target && mask) target->setMask(mask);
    }
}

// Pictures are rendered at twice their size; they show at half their pixels,
// or stretched to the size the line gives.
DisplayObjectPtr ClipLibrary::makeArt(const ChildDef& def) const {
    ClipPtr clip = Clip::make();
    const QImage image = picture(def.art);
    // Each side falls back on its own: a picture of 200 by 80 pixels shows at 100 by 40, and with
    // only a width of 150 given it shows at 150 by 40, not in proportion.
    const QRectF target(0, 0, def.width.value_or(image.width() / 2.0),
                        def.height.value_or(image.height() / 2.0));
    clip->graphics().image(image, target);
    applyCommon(*clip, def);
    return clip;
}

DisplayObjectPtr ClipLibrary::makeText(const ChildDef& def) const {
    TextFieldPtr field = TextField::make();
    const TextDef& t = def.text;
    field->setFormat(textFormat(*style(t.style), t));
    field->setBoxSize(t.width, t.height);
    field->setType(t.input ? TextField::Type::Input : TextField::Type::Dynamic);
    // A screen's words are read, not picked: a swipe across a dialog must
    // not leave them highlighted.
    field->setSelectable(t.input);
    field->setMultiline(t.multiline);
    field->setWordWrap(t.wrap);
    field->setMaxChars(t.maxLength);
    field->setText(t.text);
    applyCommon(*field, def);
    return field;
}

DisplayObjectPtr ClipLibrary::makeRect(const ChildDef& def) const {
    ClipPtr clip = Clip::make();
    // Drawn from the clip's own origin; the place on the parent comes from applyCommon(). A radius
    // of 0 gives square corners.
    const QRectF r(0, 0, def.rect.width, def.rect.height);
    if (def.rect.radius > 0)
        clip->graphics().roundedRect(r, def.rect.radius, Fill::solid(def.rect.fill));
    else
        clip->graphics().rect(r, Fill::solid(def.rect.fill));
    applyCommon(*clip, def);
    return clip;
}

DisplayObjectPtr ClipLibrary::makeGroup(const ChildDef& def) const {
    ClipPtr clip = Clip::make();
    // Groups may hold groups, through makeChild(). A mask named inside a group is looked up within
    // that group only.
    for (const ChildDef& inner : def.children) clip->addChild(makeChild(inner));
    applyMasks(*clip, def.children);
    applyCommon(*clip, def);
    return clip;
}

// Builds the used class in full through create(), so a class must not contain itself, directly or
// by way of others, or the building would never end.
DisplayObjectPtr ClipLibrary::makeUse(const ChildDef& def) const {
    ClipPtr clip = create(text(def.className));
    applyCommon(*clip, def);
    if (!def.startFrame.isEmpty()) {
        // "3" goes to frame 3, clamped to the clip's frames, while "chosen" is taken as a label. A
        // label made up of digits alone is therefore read as a number. An unknown label throws
        // std::invalid_argument, not ClipLibraryError.
        bool number = false;
        const int frame = def.startFrame.toInt(&number);
        if (number)
            clip->gotoAndStop(frame);
        else
            clip->gotoAndStop(text(def.startFrame));
    }
    // The size comes after the start frame because a clip's bounds count only the children on its
    // current frame. It also follows applyCommon(), which sets the scale.
    if (def.width) clip->setWidth(*def.width);
    if (def.height) clip->setHeight(*def.height);
    return clip;
}

}  // namespace vellane::stage
