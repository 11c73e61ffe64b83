/*
 * Paints a price chart and a volume chart into an in-memory Qt image and saves it as a palette
 * bitmap with 4 bits per pixel. A QGuiApplication, which StartChartPainting can supply, must exist
 * before a ChartCanvas is made, and LayoutCharts sets the two frames that DrawSeriesChart reads.
 * Coordinates stay in twips until the canvas rounds them to pixels. Lines use the pen last chosen
 * with SetPen, so the order of pen changes and drawing calls matters. SaveChartBitmap runs the
 * whole path from drawing both charts to writing the file and clearing the canvas.
 */
#include "charts/ChartRenderer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPen>
#include <QPolygon>
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "analysis/AnalysisRequest.h"
#include "setup/Calendar.h"
#include "shell/ProgramFiles.h"
#include "shell/Errors.h"
#include "shell/Format.h"
#include "shell/Progress.h"
#include "shell/Session.h"

namespace korvalin {

namespace {

namespace fs = std::filesystem;

// Margins of the plot area inside a chart's frame: room for the title above, the value
// labels to the right and the date labels below.
constexpr int kPlotLeftMargin = 200;
// These distances are in twips, like the frames they are applied to.
constexpr int kPlotTopMargin = 350;
constexpr int kPlotRightMargin = 1200;
constexpr int kPlotBottomMargin = 950;
constexpr int kFrameInset = 20;
constexpr int kTickLength = 80;
constexpr int kMostDateLabelSteps = 13;  // at most 14 date labels
// Where the characters of a date label go: each one down and to the right of the last.
constexpr int kDateLabelLeft = 40;
constexpr int kDateLabelTop = 140;
constexpr int kDateCharAcross = 120;
constexpr int kDateCharDown = 60;
constexpr int kValueLabelLeft = 140;
constexpr int kValueLabelUp = 60;
constexpr int kTitleLeft = 100;
constexpr int kTitleTop = 120;
constexpr double kHundredPercent = 100.0;
constexpr double kMostPixels = 1.0e6;

// Where the installed program keeps its data files, relative to the executable.
// Debian's fonts-dejavu-core holds the same file.
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// The palette holds plain red-green-blue values; the opaque alpha is added so that results compare
// equal to image pixels. An index outside the palette throws from at().
QRgb PaletteRgb(int color) {
    return 0xFF000000u | kChartPalette.at(static_cast<std::size_t>(color));
}

// The given folder comes first, then the executable's folder, then the system's font folder; the
// first candidate that is a regular file wins.
std::optional<std::string> FindChartFont(const std::string& fontDir) {
    std::vector<fs::path> candidates;
    for (const std::string& dir : {fontDir, QCoreApplication::applicationDirPath().toStdString()}) {
        if (dir.empty()) continue;
        if (const auto shipped = FindProgramFile(dir + "/", kChartFontFile)) candidates.push_back(*shipped);
    }
    candidates.push_back(fs::path(kSystemFontDir) / kChartFontFile);
    // With an error code, a path that cannot be examined counts as no file instead of throwing.
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (fs::is_regular_file(p, ec)) return p.string();
    return std::nullopt;
}

// The step between date labels: ceil((n - 1) / 13), so that at most 14 labels are drawn.
long DateLabelStep(long n) {
    // For n = 27 the step is 2 and gives 14 labels; for n = 28 the quotient is still 2, but 1 + 13
    // * 2 = 27 falls short, so the step becomes 3. The lower bound of 1 matters for n = 1, where a
    // step of 0 would keep the label loop from ending.
    long step = (n - 1) / kMostDateLabelSteps;
    if (1 + kMostDateLabelSteps * step < n) ++step;
    return std::max(step, 1L);
}

// Shifting makes the byte order independent of the machine: 3780 in 4 bytes becomes C4 0E 00 00.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Compares squared distances in red, green and blue. The strict comparison lets the lower index
// win a tie, and an exact match has distance 0.
int NearestPaletteEntry(QRgb rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < static_cast<int>(kChartPalette.size()); ++i) {
        const QRgb entry = PaletteRgb(i);
        const long dr = qRed(rgb) - qRed(entry), dg = qGreen(rgb) - qGreen(entry), db = qBlue(rgb) - qBlue(entry);
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The family of the stand-in font, registered with Qt once per application: reading and
// parsing the font file for every painted table cost a few milliseconds each time (five
// tables an analysis, dozens in a verification). Without the file, the system's fixed font.
QString ChartFontFamily(const std::string& fontDir) {
    static const QCoreApplication* registeredFor = nullptr;
    static std::map<std::string, QString> families;  // font file -> its family
    if (registeredFor != QCoreApplication::instance()) {
        families.clear();  // a new application has none of the earlier one's fonts
        registeredFor = QCoreApplication::instance();
    }
    if (const std::optional<std::string> file = FindChartFont(fontDir)) {
        auto known = families.find(*file);
        if (known == families.end()) {
            QString family;
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(*file));
            if (id >= 0) {
                const QStringList found = QFontDatabase::applicationFontFamilies(id);
                if (!found.isEmpty()) family = found.front();
            }
            // An empty family is remembered too, so a font file that Qt cannot load is tried once
            // per application and later calls go straight to the system font.
            known = families.emplace(*file, family).first;
        }
        if (!known->second.isEmpty()) return known->second;
    }
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

}  // namespace

// Halves round upwards on both sides of zero: 2.5 pixels become 3 and -2.5 become -2. The clamp
// has to act on the double, because converting a value beyond the range of int is undefined.
int TwipsToPixel(double twips) {
    const double pixel = std::floor(twips / kTwipsPerPixel + 0.5);
    return static_cast<int>(std::clamp(pixel, -kMostPixels, kMostPixels));
}

ChartCanvas::ChartCanvas(const std::string& fontDir) {
    // The cast also yields null when there is no application at all, so that case and a plain
    // QCoreApplication both end here, before any font or painter is touched.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw Error(err::InternalError, "Painting the charts needs a QGuiApplication (see StartChartPainting).");
    image_ = QImage(kCanvasWidthTwips / kTwipsPerPixel, kCanvasHeightTwips / kTwipsPerPixel, QImage::Format_RGB32);
    Clear();
    font_ = QFont(ChartFontFamily(fontDir));
    font_.setPixelSize(kChartFontPixels);
    font_.setBold(true);
    font_.setFixedPitch(true);
    font_.setStyleHint(QFont::TypeWriter, static_cast<QFont::StyleStrategy>(QFont::NoAntialias | QFont::NoFontMerging));
    font_.setHintingPreference(QFont::PreferFullHinting);
    painter_ = std::make_unique<QPainter>(&image_);
    // Smoothed edges would bring in blended colours, which WriteIndexedBitmap would then have to
    // force onto the nearest palette entry.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setFont(font_);
    // Kept for TextAt, which is given the top of the text while Qt positions text by its baseline.
    ascent_ = QFontMetrics(font_).ascent();
    SetPen(kBlack, false, 1);
}

// The painter has to let go of image_ before the image is destroyed; ending it here makes that
// independent of the order of the members.
ChartCanvas::~ChartCanvas() {
    if (painter_) painter_->end();
    painter_.reset();
}

void ChartCanvas::SetPen(int color, bool dotted, int width) {
    QPen pen(QColor::fromRgb(PaletteRgb(color)));
    pen.setWidth(width);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (dotted) pen.setDashPattern({1.0, 1.0});  // every other pixel
    painter_->setPen(pen);
    // This copy lets TextAt return to the current line pen after writing in black.
    pen_ = pen;
}

void ChartCanvas::Line(double x1, double y1, double x2, double y2) {
    painter_->drawLine(TwipsToPixel(x1), TwipsToPixel(y1), TwipsToPixel(x2), TwipsToPixel(y2));
}

void ChartCanvas::Polyline(const std::vector<std::pair<double, double>>& points) {
    QPolygon polygon;
    polygon.reserve(static_cast<int>(points.size()));
    for (const auto& [x, y] : points) polygon.append(QPoint(TwipsToPixel(x), TwipsToPixel(y)));
    painter_->drawPolyline(polygon);
}

void ChartCanvas::Text(double x, double y, const std::string& text) {
    TextAt(x, y, QString::fromStdString(text));
}

// Text is black whatever pen is set, and the line pen is restored afterwards, so callers can mix
// labels and tick marks without calling SetPen again. The ascent is added after the conversion
// because it is already in pixels.
void ChartCanvas::TextAt(double x, double y, const QString& text) {
    painter_->setPen(QColor::fromRgb(PaletteRgb(kBlack)));
    painter_->drawText(QPoint(TwipsToPixel(x), TwipsToPixel(y) + ascent_), text);
    painter_->setPen(pen_);
}

void ChartCanvas::Clear() {
    image_.fill(QColor::fromRgb(PaletteRgb(kChartBackground)));
}

void LayoutCharts(ChartCanvas& canvas) {
    const double w = canvas.Width(), h = canvas.Height();
    auto edge = [](double v) { return static_cast<int>(std::nearbyint(v)); };  // halves to even
    // The upper chart gets five ninths of the height. With h = 9020 the split is 9000 / 9 * 5 =
    // 5000, so the frames run from 20 to 5000 and from 5000 to 9000, sharing one edge.
    const int split = edge((h - kFrameInset) / 9.0 * 5.0);
    canvas.ChartFrames[0] = {kFrameInset, kFrameInset, edge(w - kFrameInset), split};
    canvas.ChartFrames[1] = {kFrameInset, split, edge(w - kFrameInset), edge(h - kFrameInset)};
}

void DrawFrameRect(ChartCanvas& canvas, int left, int top, int right, int bottom) {
    canvas.Line(left, top, right, top);
    canvas.Line(right, top, right, bottom);
    canvas.Line(right, bottom, left, bottom);
    canvas.Line(left, bottom, left, top);
}

// Scales the first DayCount rows of the column so that their highest value lies on the top edge of
// the plot area and their lowest on the bottom edge. The curve is drawn last and so lies over the
// guide lines, frames and ticks.
void DrawSeriesChart(const Session& s, const AnalysisRequest& run, ChartCanvas& canvas, int chart, int column,
                     const std::string& title) {
    if (chart != 1 && chart != 2) throw Error(err::SubscriptOutOfRange, "Chart number " + std::to_string(chart));
    const AnalysisWindows& w = run.Windows;
    const FloatMatrix& m = s.Analysis.Matrices.SeriesMatrix;
    const long n = w.DayCount;
    // Everything below relies on this check: the column pointer is valid and rows 1 .. n exist.
    if (column < 1 || column > m.columns() || n > m.rows())
        throw Error(err::SubscriptOutOfRange, StandardErrorDescription(err::SubscriptOutOfRange) + " (chart series)");
    const ChartFrame& f = canvas.ChartFrames[static_cast<std::size_t>(chart - 1)];
    const double plotLeft = f.left + kPlotLeftMargin, plotTop = f.top + kPlotTopMargin;
    const double plotRight = f.right - kPlotRightMargin, plotBottom = f.bottom - kPlotBottomMargin;

    // With no days the pointer stays null; the range scan and the curve, which read it, are both
    // skipped then.
    const float* values = n > 0 ? m.Column(column) : nullptr;
    float high = 0.0f, low = 0.0f;
    if (n > 0) {
        high = low = values[0];
        for (long k = 1; k < n; ++k) {
            high = std::max(high, values[k]);
            low = std::min(low, values[k]);
        }
    }
    // A single day sits on the left edge; the test avoids dividing by n - 1 = 0.
    const double sx = n > 1 ? (plotRight - plotLeft) / static_cast<double>(n - 1) : 0.0;
    // The scale is negative because low lies below high, while y grows downwards. With high 120,
    // low 80 and a plot 2000 twips tall it is -50, which puts 100 at (100 - 120) * -50 = 1000
    // below the top. A flat series gets scale 0 and runs along the top edge.
    const double sy = low < high ? (plotBottom - plotTop) / (static_cast<double>(low) - high) : 0.0;
    auto x = [&](long k) { return plotLeft + static_cast<double>(k - 1) * sx; };
    auto y = [&](double v) { return plotTop + (v - high) * sy; };

    canvas.SetPen(kGreen, true, 1);
    // AnalyzeFrom and AnalyzeTo are row numbers within the displayed days, the same counting that
    // x() expects.
    canvas.Line(x(w.AnalyzeFrom), f.top, x(w.AnalyzeFrom), f.bottom);
    canvas.Line(x(w.AnalyzeTo), f.top, x(w.AnalyzeTo), f.bottom);
    // Drawn where 100 falls, even outside the plot area: nothing is clipped.
    canvas.SetPen(kRed, true, 1);
    canvas.Line(f.left, y(kHundredPercent), f.right, y(kHundredPercent));

    canvas.SetPen(kBlack, false, 2);
    DrawFrameRect(canvas, f.left, f.top, f.right, f.bottom);
    canvas.SetPen(kBlack, false, 1);
    DrawFrameRect(canvas, static_cast<int>(plotLeft), static_cast<int>(plotTop), static_cast<int>(plotRight),
                  static_cast<int>(plotBottom));

    const std::vector<std::string>& dates = run.Calendar.TradeDateTexts;
    const long step = DateLabelStep(n);
    for (long k = 1; k <= n; k += step) {
        canvas.Line(x(k), plotBottom, x(k), plotBottom + kTickLength);
        // Converts the row into a trade date number: with DisplayFrom 500, row 1 is date 500 and
        // row 3 is date 502.
        const long dateNum = w.DisplayFrom + k - 1;
        // Entry 0 is not accepted as a date; numbers outside the list get the empty date text, so
        // the label is still drawn.
        const bool known = dateNum >= 1 && dateNum < static_cast<long>(dates.size());
        const QString date = QString::fromStdString(known ? dates[static_cast<std::size_t>(dateNum)] : kEmptyDateText);
        // Character 2, for instance, starts 200 twips right of the tick and 260 below the plot
        // area.
        for (int i = 0; i < date.size(); ++i)
            canvas.TextAt(x(k) - kDateLabelLeft + kDateCharAcross * i, plotBottom + kDateLabelTop + kDateCharDown * i,
                          QString(date[i]));
    }

    canvas.Line(plotRight, plotTop, plotRight + kTickLength, plotTop);
    canvas.Text(plotRight + kValueLabelLeft, plotTop - kValueLabelUp, FormatFixed(high, 1, s.Regional) + "%");
    canvas.Line(plotRight, plotBottom, plotRight + kTickLength, plotBottom);
    canvas.Text(plotRight + kValueLabelLeft, plotBottom - kValueLabelUp, FormatFixed(low, 1, s.Regional) + "%");

    canvas.Text(plotLeft + kTitleLeft, f.top + kTitleTop, title);

    // A curve needs two points; a single day leaves the chart with its frame and labels.
    if (n > 1) {
        canvas.SetPen(kBlue, false, 1);
        std::vector<std::pair<double, double>> points;
        points.reserve(static_cast<std::size_t>(n));
        points.emplace_back(x(1), y(values[0]));
        // From the second day on the curve runs through whole twips.
        for (long k = 2; k <= n; ++k) points.emplace_back(x(k), std::nearbyint(y(values[k - 1])));
        canvas.Polyline(points);
    }
}

// Separators and control characters become underscores, so the name stays one file name inside
// resultsDir: "A/B" gives "A_B", the same file as a chart named "A_B". The folder must end with
// its separator, as none is added. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names
// intact.
std::string ChartBitmapPath(const std::string& resultsDir, const std::string& chartName) {
    std::string name = chartName;
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    return resultsDir + name + kChartBitmapExtension;
}

void WriteIndexedBitmap(const QImage& image, const std::string& path) {
    const int width = image.width(), height = image.height();
    // Bitmap rows are padded to a multiple of 4 bytes: 10 pixels take 40 bits, rounded up to two
    // 32-bit units, so 8 bytes.
    const std::uint32_t rowBytes = ((static_cast<std::uint32_t>(width) * 4 + 31) / 32) * 4;
    const std::uint32_t paletteBytes = 4 * static_cast<std::uint32_t>(kChartPalette.size());
    // The file header takes 14 bytes and the info header 40; a palette of 16 entries adds 64, so
    // the pixels would start at 118.
    const std::uint32_t pixelOffset = 14 + 40 + paletteBytes;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 pixels per inch

    // The whole file is composed in memory first, so an existing bitmap is not touched until the
    // new one is complete.
    std::string out;
    out.reserve(pixelOffset + imageBytes);
    out += "BM";
    PutLittleEndian(out, pixelOffset + imageBytes, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, pixelOffset, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(height), 4);  // rows bottom up
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 4, 2);
    PutLittleEndian(out, 0, 4);  // uncompressed
    PutLittleEndian(out, imageBytes, 4);
    PutLittleEndian(out, kPixelsPerMetre, 4);
    PutLittleEndian(out, kPixelsPerMetre, 4);
    PutLittleEndian(out, static_cast<std::uint32_t>(kChartPalette.size()), 4);
    PutLittleEndian(out, 0, 4);
    // Palette entries are stored as blue, green, red and a zero byte.
    for (const std::uint32_t rgb : kChartPalette) {
        out.push_back(static_cast<char>(rgb & 0xFF));
        out.push_back(static_cast<char>((rgb >> 8) & 0xFF));
        out.push_back(static_cast<char>((rgb >> 16) & 0xFF));
        out.push_back('\0');
    }

    // The loop below reads scan lines as 32-bit QRgb values, so any other pixel format has to be
    // converted first.
    const QImage rgb32 = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                             ? image
                             : image.convertToFormat(QImage::Format_RGB32);
    // Neighbouring pixels mostly repeat a colour, so the last match is kept to save the palette
    // search. Colour and index must start as a matching pair, or the first run could get a wrong
    // index.
    QRgb lastColor = PaletteRgb(kChartBackground);
    int lastIndex = kChartBackground;
    std::string row(rowBytes, '\0');
    for (int yPixel = height - 1; yPixel >= 0; --yPixel) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb32.constScanLine(yPixel));
        // Needed for every row, because the pixels are OR-ed into their bytes and old bits would
        // show through.
        std::fill(row.begin(), row.end(), '\0');
        for (int xPixel = 0; xPixel < width; ++xPixel) {
            // The top byte of an RGB32 pixel carries no meaning; setting it makes equal colours
            // compare equal.
            const QRgb color = line[xPixel] | 0xFF000000u;
            if (color != lastColor) {
                lastColor = color;
                lastIndex = NearestPaletteEntry(color);
            }
            char& cell = row[static_cast<std::size_t>(xPixel / 2)];
            // Two pixels share a byte, the left one in the upper half: indexes 12 and 9 give 0xC9.
            cell = static_cast<char>(cell | (xPixel % 2 == 0 ? lastIndex << 4 : lastIndex));
        }
        out += row;
    }

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw FileError(err::PathFileAccess, path, std::strerror(errno));
    const std::size_t written = std::fwrite(out.data(), 1, out.size(), file);
    // Saved at once because fclose may overwrite errno.
    const int writeErrno = errno;
    // Buffered data may reach the disk only when the file is closed, so a full disk can show up
    // here although fwrite reported success.
    const bool closed = std::fclose(file) == 0;
    if (written != out.size() || !closed)
        throw FileError(err::DeviceIoError, path, std::strerror(written != out.size() ? writeErrno : errno));
}

void DrawSeriesChart(const Session& s, ChartCanvas& canvas, int chart, int column, const std::string& title) {
    DrawSeriesChart(s, CaptureAnalysisRequest(s), canvas, chart, column, title);
}

// The request is captured once, so both charts and the file path come from the same settings.
void SaveChartBitmap(Session& s, ChartCanvas& canvas, const std::string& chartName) {
    SaveChartBitmap(s, CaptureAnalysisRequest(s), canvas, chartName);
}

// Expects the price series in matrix column 1 and the volume series in column 2. The canvas is
// cleared after the file is written, so the next chart starts on an empty background; if writing
// throws, neither Clear nor ProgressEnd is reached.
void SaveChartBitmap(Session& s, const AnalysisRequest& run, ChartCanvas& canvas, const std::string& chartName) {
    ProgressReset(s);
    DrawSeriesChart(s, run, canvas, 1, 1, kPriceChartTitle + chartName);
    s.ui.ProcessEvents();
    DrawSeriesChart(s, run, canvas, 2, 2, kVolumeChartTitle + chartName);
    s.ui.ProcessEvents();
    WriteIndexedBitmap(canvas.Image(), ChartBitmapPath(run.ResultsDir, chartName));
    canvas.Clear();
    ProgressEnd(s);
}

// Returns null when an application already exists, which then stays with its owner. Otherwise the
// caller owns the result and must keep it alive while painting. argc is taken by reference because
// Qt goes on using it and argv for as long as the application lives.
std::unique_ptr<QGuiApplication> StartChartPainting(int& argc, char** argv) {
    if (QCoreApplication::instance()) return nullptr;
    // No window is ever shown here; the offscreen platform needs no display. The caller's
    // environment is left as it was for the programs it starts.
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    // Read before the next line overwrites it, so that the caller's choice can be put back once
    // the application is built.
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder Qt warns on every start and uses this one itself.
    const bool setRuntimeDir = !qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    if (setRuntimeDir) {
        const std::string dir = "/tmp/runtime-" + std::to_string(::getuid());
        ::mkdir(dir.c_str(), 0700);
        // The result of mkdir is not needed, since the folder may be left from an earlier run.
        // What counts is that it belongs to this user and gives group and others no rights: mode
        // 0700 passes, 0755 does not. Otherwise the variable stays unset and Qt decides.
        struct stat st {};
        if (::stat(dir.c_str(), &st) == 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
    }
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    if (hadPlatform) qputenv("QT_QPA_PLATFORM", chosen);
    else qunsetenv("QT_QPA_PLATFORM");
    if (setRuntimeDir) qunsetenv("XDG_RUNTIME_DIR");
    // QGuiApplication takes the number format from the environment; SQL text and the
    // program's own formats need the point.
    std::setlocale(LC_NUMERIC, "C");
    return app;
}

}  // namespace korvalin
