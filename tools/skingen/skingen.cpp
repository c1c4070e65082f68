// skingen: builds the client's default skin.
//
//   skingen svg   SKINDIR NAME INDEX OUT.svg    compose the SVG of a picture (INDEX-th size)
//   skingen pack  SKINDIR NAME OUT PNG...       turn rendered PNGs into the picture's kind
//   skingen embed SKINDIR PICDIR OUT.cpp [PREFIX [FIRST.txt]]
//                                                write the source that links the pictures in
//
// SKINDIR holds pictures.txt (one picture a line: name kind sizes template key=value...),
// palette.txt (NAME=value lines), templates/*.svg and glyphs/*.svg.  SKINDIR may instead
// name another list of pictures in that folder (SKINDIR/ap_pictures.txt): the folder's
// palette, templates and glyphs serve it.  An icon's parameter bpp=4 or bpp=24 makes
// 16-colour or 24-bit images (default 32 bits).  PREFIX names the lookup functions of the
// embedded table (PREFIXFindBuiltinPicture, PREFIXBuiltinPictures; default "Vo").  FIRST.txt
// names the pictures a program decodes as it starts (one name a line, # comments): their
// bytes are laid first and together, so that the pages of the others are not read.  The
// JPEG pictures among them are decoded here with the program's own decoder (VclDecodeJpeg)
// and their pixels built in as well, in a page-aligned block (OUT_pixels.bin beside OUT.cpp,
// assembled into the same object) laid among the first pictures: the program copies them
// instead of decoding at start.
#include "skinimage.h"
#include "vcl_graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Params = std::map<std::string, std::string>;

struct Picture {
    std::string name, kind, templ;
    std::vector<std::pair<int, int>> sizes;
    Params params;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFileIfChanged(const std::string& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream s;
        s << in.rdbuf();
        if (s.str() == text) return;
    }
    skin::writeFile(path, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    std::string w;
    while (s >> w) out.push_back(w);
    return out;
}

// The manifest named by a SKINDIR argument: DIR/pictures.txt, or the .txt file it names.
std::string manifestPath(const std::string& arg) {
    if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".txt") == 0) return arg;
    return arg + "/pictures.txt";
}

// The skin folder of a SKINDIR argument.
std::string skinDir(const std::string& arg) {
    if (arg.size() > 4 && arg.compare(arg.size() - 4, 4, ".txt") == 0) {
        auto slash = arg.find_last_of('/');
        return slash == std::string::npos ? "." : arg.substr(0, slash);
    }
    return arg;
}

std::vector<Picture> readManifest(const std::string& arg) {
    std::vector<Picture> pics;
    std::istringstream in(readFile(manifestPath(arg)));
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        auto w = split(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (w.size() < 4) throw std::runtime_error("pictures.txt:" + std::to_string(lineNo) + ": too few fields");
        Picture p;
        p.name = w[0];
        p.kind = w[1];
        p.templ = w[3];
        std::istringstream sz(w[2]);
        std::string one;
        while (std::getline(sz, one, ',')) {
            int x = 0, y = 0;
            if (std::sscanf(one.c_str(), "%dx%d", &x, &y) != 2 || x <= 0 || y <= 0 || x > 4096 || y > 4096)
                throw std::runtime_error("pictures.txt:" + std::to_string(lineNo) + ": bad size " + one);
            p.sizes.emplace_back(x, y);
        }
        for (size_t i = 4; i < w.size(); ++i) {
            auto eq = w[i].find('=');
            if (eq == std::string::npos) throw std::runtime_error("pictures.txt:" + std::to_string(lineNo) + ": bad parameter " + w[i]);
            p.params[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        if (p.kind != "jpg" && p.kind != "ico" && p.kind != "bmp")
            throw std::runtime_error("pictures.txt:" + std::to_string(lineNo) + ": bad kind " + p.kind);
        pics.push_back(std::move(p));
    }
    return pics;
}

const Picture& findPicture(const std::vector<Picture>& pics, const std::string& name) {
    for (auto& p : pics)
        if (p.name == name) return p;
    throw std::runtime_error("no picture " + name + " in pictures.txt");
}

std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// Replaces ${name} from the innermost outwards, so names may be built from other names
// (${BTN_${state}_TOP}).  A value "@path" is the text of that file in the skin folder.
std::string substitute(std::string text, const Params& vars, const std::string& dir) {
    for (int guard = 0; guard < 10000; ++guard) {
        auto open = text.rfind("${");
        if (open == std::string::npos) return text;
        auto close = text.find('}', open);
        if (close == std::string::npos) throw std::runtime_error("unclosed ${ in template");
        std::string key = text.substr(open + 2, close - open - 2);
        auto it = vars.find(key);
        if (it == vars.end()) throw std::runtime_error("unknown template value ${" + key + "}");
        std::string value = it->second;
        if (!value.empty() && value[0] == '@') value = readFile(dir + "/" + value.substr(1));
        text.replace(open, close - open + 1, value);
    }
    throw std::runtime_error("template substitution does not end");
}

void parseDefaults(const std::string& text, Params& vars) {
    // <!--@defaults key=value ... -->
    auto at = text.find("<!--@defaults");
    if (at == std::string::npos) return;
    auto end = text.find("-->", at);
    for (auto& w : split(text.substr(at + 13, end - at - 13))) {
        auto eq = w.find('=');
        if (eq != std::string::npos && !vars.count(w.substr(0, eq))) vars[w.substr(0, eq)] = w.substr(eq + 1);
    }
}

Params readPalette(const std::string& dir) {
    Params vars;
    std::istringstream pal(readFile(dir + "/palette.txt"));
    std::string line;
    while (std::getline(pal, line)) {
        auto w = split(line);
        if (w.empty() || w[0][0] == '#') continue;
        auto eq = line.find('=');
        if (eq == std::string::npos) throw std::runtime_error("palette.txt: bad line " + line);
        auto trim = [](std::string t) {
            t.erase(0, t.find_first_not_of(" \t\r"));
            t.erase(t.find_last_not_of(" \t\r") + 1);
            return t;
        };
        vars[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return vars;
}

int cmdSvg(const std::string& arg, const std::string& name, int index, const std::string& out) {
    auto pics = readManifest(arg);
    const std::string dir = skinDir(arg);
    const Picture& p = findPicture(pics, name);
    if (index < 0 || index >= (int)p.sizes.size()) throw std::runtime_error("no size " + std::to_string(index) + " of " + name);
    Params vars = readPalette(dir);
    for (auto& kv : p.params) vars[kv.first] = kv.second;
    std::string templ = readFile(dir + "/templates/" + p.templ + ".svg");
    parseDefaults(templ, vars);
    double w = p.sizes[index].first, h = p.sizes[index].second;
    vars["W"] = num(w);
    vars["H"] = num(h);
    vars["CX"] = num(w / 2);
    vars["CY"] = num(h / 2);
    for (int d = 1; d <= 8; ++d) {
        vars["W_" + std::to_string(d)] = num(w - d);
        vars["H_" + std::to_string(d)] = num(h - d);
    }
    vars["W_P8"] = num(w + 8);
    vars["H_P8"] = num(h + 8);
    vars["W_05"] = num(w - 0.5);
    vars["H_05"] = num(h - 0.5);
    vars["NAME"] = p.name;
    // A glyph is drawn in a 24 x 24 box; GLYPH_TF centres it, scaled to "gscale" of the
    // smaller side (glyph offsets "gdx", "gdy" move it, e.g. one pixel for a pressed look).
    double gs = std::stod(vars.count("gscale") ? vars["gscale"] : "0.72");
    double side = std::min(w, h) * gs;
    double s = side / 24.0;
    double gdx = vars.count("gdx") ? std::stod(vars["gdx"]) : 0.0;
    double gdy = vars.count("gdy") ? std::stod(vars["gdy"]) : 0.0;
    vars["GLYPH_TF"] = "translate(" + num(w / 2 - side / 2 + gdx) + "," + num(h / 2 - side / 2 + gdy) + ") scale(" + num(s) + ")";
    std::string svg = substitute(templ, vars, dir);
    skin::writeFile(out, std::vector<unsigned char>(svg.begin(), svg.end()));
    return 0;
}

int cmdPack(const std::string& arg, const std::string& name, const std::string& out,
            const std::vector<std::string>& pngs) {
    auto pics = readManifest(arg);
    const std::string dir = skinDir(arg);
    const Picture& p = findPicture(pics, name);
    if (pngs.size() != p.sizes.size()) throw std::runtime_error(name + ": one PNG per size is needed");
    std::vector<skin::Image> images;
    for (size_t i = 0; i < pngs.size(); ++i) {
        images.push_back(skin::readPng(pngs[i]));
        if (images.back().width != p.sizes[i].first || images.back().height != p.sizes[i].second)
            throw std::runtime_error(pngs[i] + ": rendered at the wrong size");
    }
    bool keyed = p.params.count("key") && p.params.at("key") == "1";
    skin::Rgb matte{0xE8, 0xF3, 0xF9};
    if (p.params.count("matte") && p.params.at("matte") != "none")
        matte = skin::parseColour(substitute(p.params.at("matte"), readPalette(dir), dir));
    std::vector<unsigned char> bytes;
    if (p.kind == "jpg")
        bytes = keyed ? skin::encodeKeyedJpeg(images[0]) : skin::encodeJpeg(skin::flatten(images[0], matte), 92);
    else if (p.kind == "bmp")
        bytes = skin::encodeBmp(keyed ? skin::keyOut(images[0]) : skin::flatten(images[0], matte));
    else
        bytes = skin::encodeIco(images, p.params.count("bpp") ? std::stoi(p.params.at("bpp")) : 32);
    skin::writeFile(out, bytes);
    return 0;
}

std::string escapeAsm(const std::string& path) {
    std::string r;
    for (char c : path) {
        if (c == '"' || c == '\\') r += '\\';
        r += c;
    }
    return r;
}

// The names of a FIRST.txt list, in its order.
std::vector<std::string> readNameList(const std::string& path) {
    std::istringstream in(readFile(path));
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name, more;
        if (!(words >> name)) continue;
        if (words >> more) throw std::runtime_error(path + ": one picture name a line: " + line);
        names.push_back(name);
    }
    return names;
}

// The pixels of the first list's JPEG pictures, decoded by the program's decoder, in one
// block: pictures of a page or more each start on a page (the program gives their whole pages
// back to the kernel once it has copied them), the smaller ones follow packed.
struct PixelBlock {
    std::string bytes;
    std::map<size_t, size_t> offsets;  // picture index -> offset in the block
};

PixelBlock decodeStartupPixels(const std::vector<Picture>& pics, const std::vector<size_t>& first,
                               const std::string& picdir) {
    constexpr size_t page = 4096;
    PixelBlock block;
    std::vector<std::pair<size_t, TPixelImage>> decoded;
    for (size_t i : first) {
        const Picture& p = pics[i];
        if (p.kind != "jpg") continue;
        const std::string file = picdir + "/" + p.name + "." + p.kind;
        const std::string jpg = readFile(file);
        TPixelImage img;
        try {
            img = VclDecodeJpeg(reinterpret_cast<const uint8_t*>(jpg.data()), jpg.size());
        } catch (const Exception& e) {
            throw std::runtime_error(file + ": " + e.Message);
        }
        if (img.Width != p.sizes[0].first || img.Height != p.sizes[0].second)
            throw std::runtime_error(file + ": decodes to another size than pictures.txt gives");
        decoded.emplace_back(i, std::move(img));
    }
    // Large pictures first, each on a page of its own; the small ones after them.
    std::stable_partition(decoded.begin(), decoded.end(),
                          [](const auto& d) { return d.second.Pixels.size() * 4 >= page; });
    for (const auto& [i, img] : decoded) {
        const size_t n = img.Pixels.size() * 4;
        const size_t align = n >= page ? page : 16;
        block.bytes.resize((block.bytes.size() + align - 1) / align * align, '\0');
        block.offsets[i] = block.bytes.size();
        // The pixels as the program holds them in memory (this machine's byte order).
        block.bytes.append(reinterpret_cast<const char*>(img.Pixels.data()), n);
    }
    return block;
}

int cmdEmbed(const std::string& arg, const std::string& picdir, const std::string& out, const std::string& prefix,
             const std::string& firstList) {
    auto pics = readManifest(arg);
    for (char c : prefix)
        if (!std::isalnum((unsigned char)c) && c != '_') throw std::runtime_error("bad prefix " + prefix);
    std::string sym;  // assembler symbols of this table
    for (char c : prefix) sym += (char)std::tolower((unsigned char)c);
    sym += "_skin_";
    std::sort(pics.begin(), pics.end(), [](const Picture& a, const Picture& b) { return a.name < b.name; });
    for (size_t i = 1; i < pics.size(); ++i)
        if (pics[i].name == pics[i - 1].name) throw std::runtime_error("picture " + pics[i].name + " listed twice");
    std::ostringstream s;
    const std::string manifest = manifestPath(arg).substr(manifestPath(arg).find_last_of('/') + 1);
    s << "// Generated by skingen from data/skin/" << manifest << ": do not edit.\n"
         "#include \"builtin_skin.h\"\n\n#include <cstring>\n\n";
    // Where each picture's bytes go: those of the first list first, in its order, then the
    // others in the table's.
    std::vector<size_t> first;
    std::vector<bool> placed(pics.size(), false);
    if (!firstList.empty())
        for (const std::string& name : readNameList(firstList)) {
            auto it = std::lower_bound(pics.begin(), pics.end(), name,
                                       [](const Picture& p, const std::string& n) { return p.name < n; });
            if (it == pics.end() || it->name != name)
                throw std::runtime_error(firstList + ": no picture " + name + " in " + manifest);
            const size_t i = (size_t)(it - pics.begin());
            if (placed[i]) throw std::runtime_error(firstList + ": " + name + " listed twice");
            placed[i] = true;
            first.push_back(i);
        }
    // The block of pixels comes first, then the first list's other pictures (read as the
    // program starts), then the bytes of the pictures whose pixels are built in (not read
    // then), then the rest.  The block's large pictures lie first in it: what surrounds
    // their pages (the read-only data before the section, the small pixels and the first
    // pictures after) is read at start anyway, so the kernel's mapping the pages around a
    // fault keeps nothing else resident once the program has given the pixels' pages back.
    const PixelBlock block = decodeStartupPixels(pics, first, picdir);
    const std::string pixelFile = out.substr(0, out.size() - (out.size() > 4 && out.compare(out.size() - 4, 4, ".cpp") == 0 ? 4 : 0)) + "_pixels.bin";
    if (!firstList.empty()) writeFileIfChanged(pixelFile, block.bytes);
    std::vector<size_t> placement;
    for (size_t i : first)
        if (!block.offsets.count(i)) placement.push_back(i);
    for (size_t i : first)
        if (block.offsets.count(i)) placement.push_back(i);
    for (size_t i = 0; i < pics.size(); ++i)
        if (!placed[i]) placement.push_back(i);
    s << "__asm__(\n    \"  .section .rodata.vo_skin,\\\"a\\\",@progbits\\n\"\n";
    // The block's bounds (VoBuiltinPicture::blockBegin, blockEnd): the program gives its whole
    // pages back once it has decoded what it shows.
    s << "    \"  .balign 16\\n  .globl " << sym << "block_begin\\n  .hidden " << sym << "block_begin\\n\"\n"
      << "    \"" << sym << "block_begin:\\n\"\n";
    for (size_t k = 0; k < placement.size(); ++k) {
        const size_t i = placement[k];
        if (k == 0 && !block.offsets.empty()) {
            s << "    \"  .balign 4096\\n  .globl " << sym << "pixels\\n  .hidden " << sym << "pixels\\n\"\n"
              << "    \"" << sym << "pixels:\\n\"\n"
              << "    \"  .incbin \\\"" << escapeAsm(escapeAsm(pixelFile)) << "\\\"\\n\"\n";
        }
        std::string file = picdir + "/" + pics[i].name + "." + pics[i].kind;
        s << "    \"  .balign 16\\n  .globl " << sym << "data_" << i << "\\n  .hidden " << sym << "data_" << i << "\\n\"\n"
          << "    \"" << sym << "data_" << i << ":\\n\"\n"
          << "    \"  .incbin \\\"" << escapeAsm(escapeAsm(file)) << "\\\"\\n\"\n"
          << "    \"" << sym << "end_" << i << ":\\n\"\n";
    }
    s << "    \"  .globl " << sym << "block_end\\n  .hidden " << sym << "block_end\\n\"\n"
      << "    \"" << sym << "block_end:\\n\"\n";
    s << "    \"  .balign 8\\n  .globl " << sym << "sizes_table\\n  .hidden " << sym << "sizes_table\\n\"\n"
         "    \"" << sym << "sizes_table:\\n\"\n";
    for (size_t i = 0; i < pics.size(); ++i)
        s << "    \"  .quad " << sym << "end_" << i << " - " << sym << "data_" << i << "\\n\"\n";
    s << "    \"  .previous\\n\");\n\n";
    s << "extern \"C\" const unsigned long " << sym << "sizes_table[" << pics.size() << "];\n";
    if (!block.offsets.empty()) s << "extern \"C\" const unsigned char " << sym << "pixels[];\n";
    s << "extern \"C\" const unsigned char " << sym << "block_begin[];\n";
    s << "extern \"C\" const unsigned char " << sym << "block_end[];\n";
    for (size_t i = 0; i < pics.size(); ++i) s << "extern \"C\" const unsigned char " << sym << "data_" << i << "[];\n";
    s << "\nnamespace {\nstruct Table {\n    VoBuiltinPicture pictures[" << pics.size() << "];\n    Table() {\n"
         "        static const char* const names[] = {\n";
    for (auto& p : pics) s << "            \"" << p.name << "\",\n";
    s << "        };\n        static const char* const kinds[] = {\n";
    for (auto& p : pics) s << "            \"" << p.kind << "\",\n";
    // The sizes pack gave the images: an icon holds one image per size, a JPEG or bitmap the
    // first size's.
    auto packedSizes = [](const Picture& p) {
        return p.kind == "ico" ? p.sizes.size() : std::min<size_t>(1, p.sizes.size());
    };
    s << "        };\n        static const VoBuiltinPictureSize imageSizes[] = {\n";
    for (auto& p : pics)
        for (size_t k = 0; k < packedSizes(p); ++k)
            s << "            {" << p.sizes[k].first << ", " << p.sizes[k].second << "},\n";
    s << "        };\n        static const unsigned long imageCounts[] = {\n";
    for (auto& p : pics) s << "            " << packedSizes(p) << ",\n";
    s << "        };\n        static const unsigned char* const data[] = {\n";
    for (size_t i = 0; i < pics.size(); ++i) s << "            " << sym << "data_" << i << ",\n";
    s << "        };\n        static const unsigned int* const pixels[] = {\n";
    for (size_t i = 0; i < pics.size(); ++i) {
        auto at = block.offsets.find(i);
        if (at == block.offsets.end())
            s << "            nullptr,\n";
        else
            s << "            reinterpret_cast<const unsigned int*>(" << sym << "pixels + " << at->second << "),\n";
    }
    s << "        };\n        unsigned long firstSize = 0;\n"
         "        for (unsigned long i = 0; i < " << pics.size() << "; ++i) {\n"
         "            pictures[i] = VoBuiltinPicture{names[i], kinds[i], data[i], " << sym << "sizes_table[i],\n"
         "                                           imageSizes + firstSize, imageCounts[i], pixels[i],\n"
         "                                           " << sym << "block_begin, " << sym << "block_end};\n"
         "            firstSize += imageCounts[i];\n"
         "        }\n"
         "    }\n};\n}  // namespace\n\n"
         "const VoBuiltinPicture* " << prefix << "BuiltinPictures(unsigned long* count) {\n"
         "    static const Table table;\n"
         "    if (count) *count = " << pics.size() << ";\n"
         "    return table.pictures;\n}\n\n"
         "const VoBuiltinPicture* " << prefix << "FindBuiltinPicture(const char* name) {\n"
         "    if (!name) return nullptr;\n"
         "    unsigned long n = 0;\n"
         "    const VoBuiltinPicture* all = " << prefix << "BuiltinPictures(&n);\n"
         "    unsigned long lo = 0, hi = n;\n"
         "    while (lo < hi) {\n"
         "        unsigned long mid = (lo + hi) / 2;\n"
         "        int c = std::strcmp(all[mid].name, name);\n"
         "        if (c == 0) return &all[mid];\n"
         "        if (c < 0) lo = mid + 1; else hi = mid;\n"
         "    }\n"
         "    return nullptr;\n}\n";
    writeFileIfChanged(out, s.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> a(argv + 1, argv + argc);
        if (a.size() == 5 && a[0] == "svg") return cmdSvg(a[1], a[2], std::stoi(a[3]), a[4]);
        if (a.size() >= 5 && a[0] == "pack")
            return cmdPack(a[1], a[2], a[3], std::vector<std::string>(a.begin() + 4, a.end()));
        if (a.size() >= 4 && a.size() <= 6 && a[0] == "embed")
            return cmdEmbed(a[1], a[2], a[3], a.size() >= 5 ? a[4] : "Vo", a.size() == 6 ? a[5] : "");
        std::fprintf(stderr,
                     "usage: skingen svg SKINDIR NAME INDEX OUT.svg\n"
                     "       skingen pack SKINDIR NAME OUT PNG...\n"
                     "       skingen embed SKINDIR PICDIR OUT.cpp [PREFIX [FIRST.txt]]\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skingen: %s\n", e.what());
        return 1;
    }
}
