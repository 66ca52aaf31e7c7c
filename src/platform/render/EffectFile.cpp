/*
 * Parses the text effect format into an EffectDescription. ParseEffectFile first checks the magic
 * first line and rejects NUL bytes. A Lexer then splits the rest into words, numbers, punctuation
 * and [[ ]] code blocks, and a recursive-descent Parser builds parameters, samplers, shaders and
 * techniques from those tokens. Name tables map state and value words to Direct3D constants.
 * Parsing stops at the first problem, whose line-numbered message is kept. A sampler must follow
 * the texture parameter it reads, and a pass must follow the shaders it names.
 */
#include "platform/render/EffectFile.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <map>

namespace lumetra {

// Number of floats a parameter of this type takes in an effect's value array; textures take none.
int FloatCount(EffectParameterType type) {
    switch (type) {
        case EffectParameterType::Texture:
            return 0;
        case EffectParameterType::Float:
            return 1;
        case EffectParameterType::Float2:
            return 2;
        case EffectParameterType::Float3:
            return 3;
        case EffectParameterType::Float4:
            return 4;
        case EffectParameterType::Float4x4:
            return 16;
    }
    // Any type not listed above takes no floats.
    return 0;
}

// Returns the first shader with this name, or null; Parser::Unique keeps names distinct.
const EffectShaderDecl* EffectDescription::FindShader(const std::string& name) const {
    for (const auto& s : shaders)
        if (s.name == name) return &s;
    return nullptr;
}

// Returns the parameter's index, or -1 when no parameter has that name.
int EffectDescription::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return int(i);
    return -1;
}

namespace {

// For a Code token, text holds what lies between [[ and ]] without the brackets; line is where the
// token starts.
struct Token {
    enum Kind { End, Word, Number, Punct, Code } kind = End;
    std::string text;
    int line = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    // Fills *token; returns false with *error set on a lexical error.
    bool Next(Token* token, std::string* error) {
        // Skipping first lets line count the newlines inside whitespace and comments, so
        // token->line is the token's own line.
        SkipSpaceAndComments();
        token->line = line_;
        token->text.clear();
        if (pos_ >= text_.size()) {
            token->kind = Token::End;
            return true;
        }
        char c = text_[pos_];
        // A code block runs to the first "]]" after "[[", so shader code cannot itself contain
        // "]]".
        if (c == '[' && Peek(1) == '[') {
            size_t end = text_.find("]]", pos_ + 2);
            if (end == std::string_view::npos) {
                *error = "line " + std::to_string(line_) + ": shader code without closing ]]";
                return false;
            }
            token->kind = Token::Code;
            token->text = std::string(text_.substr(pos_ + 2, end - pos_ - 2));
            // Counting the newlines inside the block keeps later tokens' line numbers right.
            for (char ch : token->text) line_ += ch == '\n';
            pos_ = end + 2;
            return true;
        }
        // Words start with a letter or underscore and go on with letters, digits or underscores,
        // e.g. float4x4.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t start = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            token->kind = Token::Word;
            token->text = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        // A number may start with a sign, digit or dot and takes letters, digits and dots, plus a
        // sign straight after e or E, so "-1.5e-3" is one token. Parser::Number checks it later,
        // so "1x" lexes as a number and fails there.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.') {
            size_t start = pos_++;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.' ||
                    ((text_[pos_] == '-' || text_[pos_] == '+') &&
                     (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E'))))
                ++pos_;
            token->kind = Token::Number;
            token->text = std::string(text_.substr(start, pos_ - start));
            return true;
        }
        // Only these seven characters are punctuation; any other character is a lexical error.
        if (std::strchr("{};=,:|", c)) {
            token->kind = Token::Punct;
            token->text = std::string(1, c);
            ++pos_;
            return true;
        }
        *error =
            "line " + std::to_string(line_) + ": unexpected character '" + std::string(1, c) + "'";
        return false;
    }

private:
    // Past the end this returns '\0', which none of the callers' checks match.
    char Peek(size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            // Every newline is counted here, including the one ending a // comment, because that
            // branch stops before it.
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && Peek(1) == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else if (c == '/' && Peek(1) == '*') {
                // An unterminated block comment swallows the rest of the text instead of failing,
                // with its newlines still counted.
                size_t end = text_.find("*/", pos_ + 2);
                size_t stop = end == std::string_view::npos ? text_.size() : end + 2;
                for (size_t i = pos_; i < stop; ++i) line_ += text_[i] == '\n';
                pos_ = stop;
            } else {
                return;
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

using ValueTable = std::map<std::string, DWORD, std::less<>>;

// One table serves every state's named values, so a word like NONE or ADD is accepted for any
// state. It is built once, on first use.
const ValueTable& NamedValues() {
    static const ValueTable table = {
        {"FALSE", 0},
        {"TRUE", 1},
        {"ZERO", D3DBLEND_ZERO},
        {"ONE", D3DBLEND_ONE},
        {"SRCCOLOR", D3DBLEND_SRCCOLOR},
        {"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
        {"SRCALPHA", D3DBLEND_SRCALPHA},
        {"INVSRCALPHA", D3DBLEND_INVSRCALPHA},
        {"DESTALPHA", D3DBLEND_DESTALPHA},
        {"INVDESTALPHA", D3DBLEND_INVDESTALPHA},
        {"DESTCOLOR", D3DBLEND_DESTCOLOR},
        {"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
        {"ADD", D3DBLENDOP_ADD},
        {"SUBTRACT", D3DBLENDOP_SUBTRACT},
        {"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
        {"MIN", D3DBLENDOP_MIN},
        {"MAX", D3DBLENDOP_MAX},
        {"NONE", 0},  // D3DCULL_NONE for CullMode and D3DTEXF_NONE for filters: see below
        {"CW", D3DCULL_CW},
        {"CCW", D3DCULL_CCW},
        {"NEVER", D3DCMP_NEVER},
        {"LESS", D3DCMP_LESS},
        {"EQUAL", D3DCMP_EQUAL},
        {"LESSEQUAL", D3DCMP_LESSEQUAL},
        {"GREATER", D3DCMP_GREATER},
        {"NOTEQUAL", D3DCMP_NOTEQUAL},
        {"GREATEREQUAL", D3DCMP_GREATEREQUAL},
        {"ALWAYS", D3DCMP_ALWAYS},
        {"RED", D3DCOLORWRITEENABLE_RED},
        {"GREEN", D3DCOLORWRITEENABLE_GREEN},
        {"BLUE", D3DCOLORWRITEENABLE_BLUE},
        {"ALPHA", D3DCOLORWRITEENABLE_ALPHA},
        {"POINT", D3DTEXF_POINT},
        {"LINEAR", D3DTEXF_LINEAR},
        {"WRAP", D3DTADDRESS_WRAP},
        {"MIRROR", D3DTADDRESS_MIRROR},
        {"CLAMP", D3DTADDRESS_CLAMP},
        {"BORDER", D3DTADDRESS_BORDER},
    };
    return table;
}

// The render states a pass may set by name; any other name fails the parse.
const std::map<std::string, D3DRENDERSTATETYPE, std::less<>>& PassStates() {
    static const std::map<std::string, D3DRENDERSTATETYPE, std::less<>> table = {
        {"ZEnable", D3DRS_ZENABLE},
        {"ZWriteEnable", D3DRS_ZWRITEENABLE},
        {"ZFunc", D3DRS_ZFUNC},
        {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE},
        {"SrcBlend", D3DRS_SRCBLEND},
        {"DestBlend", D3DRS_DESTBLEND},
        {"BlendOp", D3DRS_BLENDOP},
        {"CullMode", D3DRS_CULLMODE},
        {"ColorWriteEnable", D3DRS_COLORWRITEENABLE},
        {"AlphaTestEnable", D3DRS_ALPHATESTENABLE},
        {"AlphaRef", D3DRS_ALPHAREF},
        {"AlphaFunc", D3DRS_ALPHAFUNC},
        {"Lighting", D3DRS_LIGHTING},
        {"SpecularEnable", D3DRS_SPECULARENABLE},
        {"TextureFactor", D3DRS_TEXTUREFACTOR},
    };
    return table;
}

// Only these five sampler states can be set inside a sampler block.
const std::map<std::string, D3DSAMPLERSTATETYPE, std::less<>>& SamplerStates() {
    static const std::map<std::string, D3DSAMPLERSTATETYPE, std::less<>> table = {
        {"AddressU", D3DSAMP_ADDRESSU},   {"AddressV", D3DSAMP_ADDRESSV},
        {"MinFilter", D3DSAMP_MINFILTER}, {"MagFilter", D3DSAMP_MAGFILTER},
        {"MipFilter", D3DSAMP_MIPFILTER},
    };
    return table;
}

// Type words for parameter declarations; each fixes its float count through FloatCount.
const std::map<std::string, EffectParameterType, std::less<>>& ParameterTypes() {
    static const std::map<std::string, EffectParameterType, std::less<>> table = {
        {"texture", EffectParameterType::Texture}, {"float", EffectParameterType::Float},
        {"float2", EffectParameterType::Float2},   {"float3", EffectParameterType::Float3},
        {"float4", EffectParameterType::Float4},   {"float4x4", EffectParameterType::Float4x4},
    };
    return table;
}

// Holds one lookahead token in token_; each rule starts with token_ on its first token and returns
// with token_ on the token after it. Every rule returns false on failure after Fail has set the
// message, and the callers pass that false straight up.
class Parser {
public:
    Parser(std::string_view text, std::string* error) : lexer_(text), error_(error) {}

    std::optional<EffectDescription> Parse() {
        // Loads the first token; a file with nothing after the magic line then fails for having no
        // technique.
        if (!Advance()) return std::nullopt;
        while (token_.kind != Token::End) {
            if (!Item()) return std::nullopt;
        }
        // Requiring a technique means technique index 0, which Effect starts on, exists.
        if (desc_.techniques.empty()) return Fail("the effect has no technique");
        return std::move(desc_);
    }

private:
    bool Advance() { return lexer_.Next(&token_, error_); }

    std::nullopt_t Fail(const std::string& message) {
        // Only the first message is kept, so the outer rules' failures after the first one do not
        // replace it; the line is that of the token where the problem was noticed.
        if (error_->empty()) *error_ = "line " + std::to_string(token_.line) + ": " + message;
        return std::nullopt;
    }

    bool Expect(const char* punct) {
        if (token_.kind != Token::Punct || token_.text != punct) {
            Fail(std::string("expected '") + punct + "' but found '" + token_.text + "'");
            return false;
        }
        // Consuming the punctuation reads the next token, and a lexical error there fails too.
        return Advance();
    }

    bool Name(std::string* out) {
        if (token_.kind != Token::Word) {
            Fail("expected a name but found '" + token_.text + "'");
            return false;
        }
        *out = token_.text;
        return Advance();
    }

    bool IsPunct(const char* p) const { return token_.kind == Token::Punct && token_.text == p; }

    bool Number(float* out) {
        if (token_.kind != Token::Number) {
            Fail("expected a number but found '" + token_.text + "'");
            return false;
        }
        const char* begin = token_.text.data();
        // std::from_chars does not accept a leading '+', so it is skipped; a leading '-' is parsed
        // by from_chars itself.
        if (*begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, token_.text.data() + token_.text.size(), *out);
        // Requiring the whole token to be read rejects tokens like "1.5.2" or "3px".
        if (ec != std::errc() || ptr != token_.text.data() + token_.text.size()) {
            Fail("bad number '" + token_.text + "'");
            return false;
        }
        return Advance();
    }

    // A state value: a number, a name, or names joined by '|'. NONE means D3DCULL_NONE for
    // CullMode and 0 elsewhere.
    bool Value(bool cullMode, DWORD* out) {
        if (token_.kind == Token::Number) {
            float f;
            if (!Number(&f)) return false;
            // Values must be whole and non-negative; e.g. 16 gives 16, while 2.5 fails because
            // DWORD(2.5) is 2 and -1 fails the sign test.
            if (f < 0 || f > 4294967295.0f || f != float(DWORD(f))) {
                Fail("state values are whole numbers");
                return false;
            }
            *out = DWORD(f);
            return true;
        }
        *out = 0;
        for (;;) {
            std::string word;
            if (!Name(&word)) return false;
            auto it = NamedValues().find(word);
            if (it == NamedValues().end()) {
                Fail("unknown value '" + word + "'");
                return false;
            }
            *out |= (cullMode && word == "NONE") ? DWORD(D3DCULL_NONE) : it->second;
            if (!IsPunct("|")) return true;
            if (!Advance()) return false;
        }
    }

    // Every top-level item starts with one of four keywords, which Name has already consumed
    // before the dispatch.
    bool Item() {
        std::string keyword;
        if (!Name(&keyword)) return false;
        if (keyword == "parameter") return Parameter();
        if (keyword == "sampler") return Sampler();
        if (keyword == "shader") return Shader();
        if (keyword == "technique") return Technique();
        Fail("unknown item '" + keyword + "'");
        return false;
    }

    // Parameters, samplers, shaders and techniques share one set of names; e.g. a shader and a
    // technique both called main fail.
    bool Unique(const std::string& name) {
        if (!names_.insert({name, 0}).second) {
            Fail("'" + name + "' is declared twice");
            return false;
        }
        return true;
    }

    bool Parameter() {
        std::string typeName;
        EffectParameterDecl p;
        if (!Name(&typeName)) return false;
        auto it = ParameterTypes().find(typeName);
        if (it == ParameterTypes().end()) {
            Fail("unknown parameter type '" + typeName + "'");
            return false;
        }
        p.type = it->second;
        if (!Name(&p.name) || !Unique(p.name)) return false;
        // Defaults are zero-filled to the type's size, and a shorter list keeps the remaining
        // zeros; "float4 c = 1, 2;" gives 1, 2, 0, 0.
        p.defaultValue.assign(size_t(FloatCount(p.type)), 0.0f);
        if (IsPunct("=")) {
            if (p.type == EffectParameterType::Texture) {
                Fail("a texture parameter has no default value");
                return false;
            }
            if (!Advance()) return false;
            for (size_t i = 0;; ++i) {
                float f;
                // The size check before each value rejects, e.g., a fifth value for a float4.
                if (i >= p.defaultValue.size()) {
                    Fail("too many values for '" + p.name + "'");
                    return false;
                }
                if (!Number(&f)) return false;
                p.defaultValue[i] = f;
                if (!IsPunct(",")) break;
                if (!Advance()) return false;
            }
        }
        desc_.parameters.push_back(std::move(p));
        return Expect(";");
    }

    bool Sampler() {
        EffectSamplerDecl s;
        // The texture must be declared earlier, because FindParameter only sees the parameters
        // parsed so far.
        if (!Name(&s.name) || !Unique(s.name) || !Expect(":") || !Name(&s.texture)) return false;
        int param = desc_.FindParameter(s.texture);
        if (param < 0 || desc_.parameters[size_t(param)].type != EffectParameterType::Texture) {
            Fail("sampler '" + s.name + "' reads '" + s.texture +
                 "', which is not a texture parameter declared before it");
            return false;
        }
        // Each sampler becomes the device sampler unit with its index, so more than kSamplerCount
        // cannot be bound.
        if (desc_.samplers.size() >= kSamplerCount) {
            Fail("more than " + std::to_string(kSamplerCount) + " samplers");
            return false;
        }
        if (!Expect("{")) return false;
        // An unclosed block reaches the End token, and Name then fails on it.
        while (!IsPunct("}")) {
            std::string stateName;
            if (!Name(&stateName)) return false;
            auto it = SamplerStates().find(stateName);
            if (it == SamplerStates().end()) {
                Fail("unknown sampler state '" + stateName + "'");
                return false;
            }
            DWORD value;
            if (!Expect("=") || !Value(false, &value) || !Expect(";")) return false;
            s.states.emplace_back(it->second, value);
        }
        desc_.samplers.push_back(std::move(s));
        // Consumes the sampler block's closing '}'.
        return Advance();
    }

    bool Shader() {
        EffectShaderDecl s;
        if (!Name(&s.name) || !Unique(s.name)) return false;
        // The [[ ]] block must directly follow the shader's name.
        if (token_.kind != Token::Code) {
            Fail("expected shader code in [[ ]] after 'shader " + s.name + "'");
            return false;
        }
        s.code = token_.text;
        // The recorded line is where the opening [[ stands.
        s.line = token_.line;
        desc_.shaders.push_back(std::move(s));
        return Advance();
    }

    bool Technique() {
        EffectTechniqueDecl t;
        if (!Name(&t.name) || !Unique(t.name) || !Expect("{")) return false;
        while (!IsPunct("}")) {
            std::string keyword;
            if (!Name(&keyword)) return false;
            if (keyword != "pass") {
                Fail("expected 'pass' but found '" + keyword + "'");
                return false;
            }
            EffectPassDecl pass;
            if (!Pass(&pass)) return false;
            t.passes.push_back(std::move(pass));
        }
        // Rejecting empty techniques guarantees every technique has a pass 0.
        if (t.passes.empty()) {
            Fail("technique '" + t.name + "' has no pass");
            return false;
        }
        desc_.techniques.push_back(std::move(t));
        return Advance();
    }

    bool Pass(EffectPassDecl* pass) {
        if (!Name(&pass->name) || !Expect("{")) return false;
        while (!IsPunct("}")) {
            std::string stateName;
            if (!Name(&stateName) || !Expect("=")) return false;
            // Shader names are checked only against shaders declared earlier, and a later
            // assignment to the same stage replaces an earlier one.
            if (stateName == "PixelShader" || stateName == "VertexShader") {
                std::string shader;
                if (!Name(&shader)) return false;
                if (!desc_.FindShader(shader)) {
                    Fail("unknown shader '" + shader + "'");
                    return false;
                }
                (stateName == "PixelShader" ? pass->pixelShader : pass->vertexShader) = shader;
            } else {
                auto it = PassStates().find(stateName);
                if (it == PassStates().end()) {
                    Fail("unknown pass state '" + stateName + "'");
                    return false;
                }
                DWORD value;
                // Only CullMode reads NONE as D3DCULL_NONE.
                if (!Value(it->second == D3DRS_CULLMODE, &value)) return false;
                pass->states.emplace_back(it->second, value);
            }
            if (!Expect(";")) return false;
        }
        // Consumes the pass's closing '}'.
        return Advance();
    }

    Lexer lexer_;
    std::string* error_;
    Token token_;
    EffectDescription desc_;
    std::map<std::string, int> names_;
};

}  // namespace

std::optional<EffectDescription> ParseEffectFile(std::span<const uint8_t> bytes,
                                                 std::string* error) {
    // Clearing error first lets Fail's empty check keep the first message of this parse.
    error->clear();
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The magic must stand alone on the first line, followed by a newline, a carriage return or
    // the end of the file; the magic followed by a space fails.
    if (text.substr(0, kEffectFileMagic.size()) != kEffectFileMagic ||
        (text.size() > kEffectFileMagic.size() && text[kEffectFileMagic.size()] != '\n' &&
         text[kEffectFileMagic.size()] != '\r')) {
        *error = "not a Lumetra effect file (the first line is not \"" +
                 std::string(kEffectFileMagic) + "\")";
        return std::nullopt;
    }
    // A NUL byte anywhere rejects the whole file before any parsing.
    if (text.find('\0') != std::string_view::npos) {
        *error = "effect file contains a NUL byte";
        return std::nullopt;
    }
    // Skip the magic line but keep the line count right.
    std::string body(text);
    // Only the magic characters are removed; its line break stays, so the lexer counts it and line
    // numbers match the file.
    body.replace(0, kEffectFileMagic.size(), "");
    // The parser's lexer views body, which outlives the Parse call.
    Parser parser(body, error);
    return parser.Parse();
}

}  // namespace lumetra
