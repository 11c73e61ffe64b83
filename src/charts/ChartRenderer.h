#pragma once
// The renderer of the relative price and volume charts: two line charts, the price above
// and the volume below, on one off-screen canvas of 8175 x 5415 twips (15 twips to the
// pixel, 545 x 361 pixels), saved as a 4-bit Windows bitmap per list of stocks.
//
// Coordinates are twips from the top left corner, y downwards; a twip coordinate becomes
// the pixel floor(t / 15 + 0.5). Lines and text are drawn without antialiasing, so every
// pixel holds one of the sixteen palette colours and the bitmap stores them exactly.
// Text needs a QGuiApplication (any platform; the offscreen one does): a front end
// without windows calls StartChartPainting first.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QGuiApplication;

namespace korvalin {

struct AnalysisRequest;
struct Session;

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kCanvasWidthTwips = 8175;
inline constexpr int kCanvasHeightTwips = 5415;
inline constexpr const char* kChartCanvasCaption = "Korvalin - relative price and volume charts.";
inline constexpr const char* kPriceChartTitle = " Average relative price in [%] for  ";
inline constexpr const char* kVolumeChartTitle = " Average relative volume in [%] for  ";
inline constexpr const char* kChartBitmapExtension = ".bmp";
// The bold fixed-pitch font that stands in for "Terminal", shipped beside the programs.
inline constexpr const char* kChartFontFile = "DejaVuSansMono-Bold.ttf";
inline constexpr int kChartFontPixels = 10;

// The classic sixteen-colour palette (0xRRGGBB), by its colour numbers.
inline constexpr std::array<std::uint32_t, 16> kChartPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kRed = 4;
inline constexpr int kChartBackground = 15;  // white

// One chart's frame in twips.
struct ChartFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ChartFrame&) const = default;
};

// The hidden drawing surface with its current pen and the frames of the two charts.
class ChartCanvas {
public:
    // Loads the chart font (from fontDir, else the installed data folder, else the system's
    // copy of the same file; failing all, the system's fixed-pitch font). Throws an Error
    // when no QGuiApplication exists.
    explicit ChartCanvas(const std::string& fontDir);
    ~ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    // Width and height of the drawing area in twips.
    int Width() const { return kCanvasWidthTwips; }
    int Height() const { return kCanvasHeightTwips; }
    // The 32-bit picture as drawn so far.
    const QImage& Image() const { return image_; }
    // The family of the font the text is drawn in.
    QString FontFamily() const { return font_.family(); }

    // The current colour (palette number), style and width in pixels of lines.
    void SetPen(int color, bool dotted, int width);
    void Line(double x1, double y1, double x2, double y2);
    // A polyline through points given in twips.
    void Polyline(const std::vector<std::pair<double, double>>& points);
    // Text with its top left corner at (x, y), in black.
    void Text(double x, double y, const std::string& text);
    void TextAt(double x, double y, const QString& text);
    // Back to the background colour.
    void Clear();

    std::array<ChartFrame, 2> ChartFrames;  // chart 1 (price), chart 2 (volume)

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    QPen pen_;
    QFont font_;
    int ascent_ = 0;
};

// The pixel of a twip coordinate: floor(t / 15 + 0.5), kept within +-10^6 pixels.
int TwipsToPixel(double twips);

// Sets ChartFrames from the canvas size: chart 1 (20, 20, W - 20, (H - 20) / 9 * 5),
// chart 2 (20, bottom of chart 1, W - 20, H - 20), every edge rounded halves to even.
void LayoutCharts(ChartCanvas& canvas);

// Paints both charts of the list in SeriesMatrix columns 1 and 2 and saves the canvas as
// ResultsDir + the list's file name + ".bmp" (see ChartBitmapPath), replacing a file of
// that name; then clears the canvas. A file that cannot be written throws a FileError.
void SaveChartBitmap(Session& s, const AnalysisRequest& run, ChartCanvas& canvas, const std::string& chartName);
void SaveChartBitmap(Session& s, ChartCanvas& canvas, const std::string& chartName);  // the session's current run

// Paints chart 1 or 2 from SeriesMatrix column `column`, rows 1 .. DayCount: the green
// dotted analysed-day verticals, the red dotted 100 % line, the frames, the date and
// value labels, the title and the blue curve, in this order.
void DrawSeriesChart(const Session& s, const AnalysisRequest& run, ChartCanvas& canvas, int chart, int column,
                     const std::string& title);
void DrawSeriesChart(const Session& s, ChartCanvas& canvas, int chart, int column, const std::string& title);

// The four sides in the current pen, in the order top, right, bottom, left.
void DrawFrameRect(ChartCanvas& canvas, int left, int top, int right, int bottom);

// The file of a list's bitmap: the name with every '/', '\\' and control character made
// '_', so that a name from the data cannot leave the folder, then ".bmp".
std::string ChartBitmapPath(const std::string& resultsDir, const std::string& chartName);

// Writes a picture whose pixels are palette colours as a 4-bit Windows bitmap with the
// sixteen-colour palette as its colour table (any other colour takes the nearest entry).
// Throws a FileError when the file cannot be written completely.
void WriteIndexedBitmap(const QImage& image, const std::string& path);

// For front ends without windows: creates a QGuiApplication on the offscreen platform
// (unless a platform is chosen in QT_QPA_PLATFORM) when no Qt application exists yet, and
// sets the C library's number format back to "C". Returns nothing when one exists.
// argc must outlive the application.
std::unique_ptr<QGuiApplication> StartChartPainting(int& argc, char** argv);

}  // namespace korvalin
