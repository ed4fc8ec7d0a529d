// The kind of a document file by its name and MIME type: the label, the
// Material icon and the colour that document bubbles and the document
// preview show. Label and colour test whether the name contains an
// extension, the icon whether it ends with one; each table is read from the
// top and the first row whose MIME test or name test holds wins. The preview
// differs in three places (its variant). Pure; any thread.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace orvo {

class DocumentKinds {
public:
    enum class Variant {
        bubble,   // "PDF", "PowerPoint", no colour when no row matches
        preview,  // "PDF Document", "PowerPoint Presentation", blue 600 when no row matches
    };

    // Material Icons code points of the kinds.
    static constexpr char16_t iconImage = 0xe3f4;          // image
    static constexpr char16_t iconVideoFile = 0xeb87;      // video_file
    static constexpr char16_t iconAudioFile = 0xeb82;      // audio_file
    static constexpr char16_t iconPdf = 0xe415;            // picture_as_pdf
    static constexpr char16_t iconDescription = 0xe873;    // description
    static constexpr char16_t iconTableChart = 0xe265;     // table_chart
    static constexpr char16_t iconSlideshow = 0xe41b;      // slideshow
    static constexpr char16_t iconArchive = 0xe149;        // archive
    static constexpr char16_t iconTextFields = 0xe262;     // text_fields
    static constexpr char16_t iconInsertDriveFile = 0xe24d;  // insert_drive_file

    // `name` and `mimeType` in any case (compared in lower case); an absent
    // MIME type is an empty one.
    [[nodiscard]] static QString label(const QString& name, const QString& mimeType, Variant variant = Variant::bubble);
    [[nodiscard]] static char16_t icon(const QString& name, const QString& mimeType);
    // None when no row matches in the bubble variant: the bubble uses its
    // text colour at 70 %.
    [[nodiscard]] static std::optional<QColor> color(const QString& name, const QString& mimeType,
                                                     Variant variant = Variant::bubble);

    // Material Design palette shades the tables use.
    static inline const QColor purple500{0x9C, 0x27, 0xB0};
    static inline const QColor red500{0xF4, 0x43, 0x36};
    static inline const QColor orange500{0xFF, 0x98, 0x00};
    static inline const QColor red700{0xD3, 0x2F, 0x2F};
    static inline const QColor blue700{0x19, 0x76, 0xD2};
    static inline const QColor green700{0x38, 0x8E, 0x3C};
    static inline const QColor orange700{0xF5, 0x7C, 0x00};
    static inline const QColor grey600{0x75, 0x75, 0x75};
    static inline const QColor blue600{0x1E, 0x88, 0xE5};
};

}  // namespace orvo
