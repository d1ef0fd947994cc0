// View models are handed their collaborators when they are made: the registry QML is given is read only where a
// singleton or a view model is made (a constructor, a singleton's create(), the areas' context provider), never
// in a getter or another member function, and the areas' code does not reach it at all.

#include "support/testpaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace marqen::test {
namespace {

const QString kCall = QStringLiteral("qmlServiceRegistry()");

// Comments and literals blanked out (same length), so that braces and names in them do not count.
QString codeOnly(const QString &source)
{
    QString out = source;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        const QChar next = i + 1 < out.size() ? out[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == u'/' && next == u'/')
                state = Line;
            else if (c == u'/' && next == u'*')
                state = Block;
            else if (c == u'"')
                state = String;
            else if (c == u'\'')
                state = Char;
            else
                continue;
            out[i] = u' ';
            break;
        case Line:
            if (c == u'\n')
                state = Code;
            else
                out[i] = u' ';
            break;
        case Block:
            if (c == u'*' && next == u'/') {
                out[i] = out[i + 1] = u' ';
                ++i;
                state = Code;
            } else if (c != u'\n') {
                out[i] = u' ';
            }
            break;
        case String:
        case Char:
            if (c == u'\\') {
                out[i] = u' ';
                if (i + 1 < out.size())
                    out[++i] = u' ';
            } else if (c == (state == String ? u'"' : u'\'')) {
                out[i] = u' ';
                state = Code;
            } else {
                out[i] = u' ';
            }
            break;
        }
    }
    return out;
}

// The name of the function a declaration text introduces: the (qualified) name before its first parenthesis, once
// access labels and the class's macros (Q_OBJECT, QML_FOREIGN(…), …) before it are left out.
QString functionName(QString header)
{
    static const QRegularExpression label(QStringLiteral("\\b(public|protected|private|signals|slots)\\s*:(?!:)"));
    qsizetype cut = -1;
    for (auto it = label.globalMatch(header); it.hasNext();)
        cut = it.next().capturedEnd();
    if (cut >= 0)
        header = header.mid(cut);
    static const QRegularExpression macroCall(QStringLiteral("\\b[A-Z][A-Z0-9_]+\\s*\\([^()]*\\)"));
    static const QRegularExpression macro(QStringLiteral("\\b[A-Z][A-Z0-9_]{2,}\\b"));
    header.remove(macroCall);
    header.remove(macro);
    const qsizetype paren = header.indexOf(u'(');
    if (paren < 0)
        return {};
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z_0-9:~]*)\\s*$"));
    const auto match = name.match(header.left(paren));
    return match.hasMatch() ? match.captured(1) : QString();
}

struct Scope
{
    enum Kind { Namespace, Type, Function, Block } kind;
    QString name; // a type's or a function's name
};

// Where a registry read may be: a constructor, a singleton's create(), the helper that hands a registered service
// to such a create(), or the definition of the accessor itself.
bool allowedIn(const QString &function, const QString &enclosingType)
{
    const QStringList parts = function.split(QStringLiteral("::"), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    const QString last = parts.last();
    if (last == QStringLiteral("create") || last == QStringLiteral("registeredForQml")
        || last == QStringLiteral("qmlServiceRegistry"))
        return true;
    if (parts.size() >= 2 && parts[parts.size() - 2] == last)
        return true; // A::A
    return parts.size() == 1 && last == enclosingType;
}

// The functions of `source` that read the registry outside construction, one entry per read.
QStringList readsOutsideConstruction(const QString &source)
{
    const QString code = codeOnly(source);
    QStringList found;
    std::vector<Scope> scopes;
    qsizetype headerStart = 0;
    const auto enclosingType = [&] {
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            if (it->kind == Scope::Type)
                return it->name;
        }
        return QString();
    };
    const auto insideFunction = [&]() -> const Scope * {
        for (const Scope &s : scopes) {
            if (s.kind == Scope::Function)
                return &s;
        }
        return nullptr;
    };
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code.mid(i, kCall.size()) == kCall) {
            const Scope *function = insideFunction();
            // Outside every body: a constructor's initializer list, a default argument, or the accessor's own
            // declaration.
            const QString name =
                function ? function->name : functionName(code.mid(headerStart, i - headerStart + kCall.size()));
            if (!allowedIn(name, enclosingType()))
                found.append(name.isEmpty() ? QStringLiteral("(file scope)") : name);
            i += kCall.size() - 1;
            continue;
        }
        const QChar c = code[i];
        if (c == u';') {
            headerStart = i + 1;
        } else if (c == u'{') {
            const QString header = code.mid(headerStart, i - headerStart).simplified();
            static const QRegularExpression type(QStringLiteral("\\b(class|struct|union|enum)\\s+([A-Za-z_0-9]+)"));
            Scope scope{Scope::Block, {}};
            if (insideFunction()) {
                scope.kind = Scope::Block;
            } else if (header.startsWith(QStringLiteral("namespace")) || header.startsWith(QStringLiteral("extern"))) {
                scope.kind = Scope::Namespace;
            } else if (const auto m = type.match(header); m.hasMatch() && !header.contains(u'(')) {
                scope = {Scope::Type, m.captured(2)};
            } else if (header.contains(u'(')) {
                scope = {Scope::Function, functionName(header)};
            }
            scopes.push_back(scope);
            headerStart = i + 1;
        } else if (c == u'}') {
            if (!scopes.empty())
                scopes.pop_back();
            headerStart = i + 1;
        }
    }
    return found;
}

struct ScanCase
{
    const char *name;
    const char *source;
    QStringList expected;
};

void PrintTo(const ScanCase &c, std::ostream *os)
{
    *os << c.name;
}

class RegistryScan : public ::testing::TestWithParam<ScanCase>
{
};

TEST_P(RegistryScan, FindsReadsOutsideConstruction)
{
    EXPECT_EQ(readsOutsideConstruction(QString::fromUtf8(GetParam().source)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RegistryScan,
    ::testing::Values(
        ScanCase{"constructor_body", "A::A(QObject *p) : QObject(p) { m = qmlServiceRegistry().find<X>(); }", {}},
        ScanCase{"initializer_list", "A::A() : m(qmlServiceRegistry().get<X>()) {}", {}},
        ScanCase{"inline_constructor", "class A { A() { qmlServiceRegistry(); } };", {}},
        ScanCase{"singleton_create",
                 "struct F { static X *create(QQmlEngine *, QJSEngine *) { return &qmlServiceRegistry().get<X>(); } };",
                 {}},
        ScanCase{"getter", "bool A::signedIn() const { return qmlServiceRegistry().find<X>(); }", {"A::signedIn"}},
        ScanCase{"lambda_in_member", "void A::run() { connect(x, y, [] { qmlServiceRegistry(); }); }", {"A::run"}},
        ScanCase{"inline_member", "class A { int f() { if (b) { return qmlServiceRegistry().n(); } } };", {"f"}},
        ScanCase{"registration_macros_then_create",
                 "struct F\n{\n    Q_GADGET\n    QML_FOREIGN(a::B)\n    QML_SINGLETON\n\npublic:\n"
                 "    static B *create(QQmlEngine *, QJSEngine *) { return &qmlServiceRegistry().get<B>(); }\n};",
                 {}},
        ScanCase{"getter_after_macros",
                 "class A : public QObject\n{\n    Q_OBJECT\n    Q_PROPERTY(int n READ n)\n\npublic:\n"
                 "    int n() const { return qmlServiceRegistry().n(); }\n};",
                 {"n"}},
        ScanCase{"accessor_declaration", "startup::ServiceRegistry &qmlServiceRegistry();", {}},
        ScanCase{"in_a_comment_or_text", "void A::f() { // qmlServiceRegistry()\n auto s = \"qmlServiceRegistry()\"; }",
                 {}}),
    [](const auto &info) { return std::string(info.param.name); });

QStringList sourcesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(repositoryRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QString contents(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

TEST(RegistryReads, AreasNeverReachTheRegistry)
{
    const QStringList files = sourcesUnder(QStringLiteral("features"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        const QString code = codeOnly(contents(file));
        EXPECT_FALSE(code.contains(QStringLiteral("ServiceRegistry"))) << file.toStdString();
        EXPECT_FALSE(code.contains(QStringLiteral("qmltypes.h"))) << file.toStdString();
    }
}

TEST(RegistryReads, TheProgramReadsItOnlyWhereThingsAreMade)
{
    const QStringList files = sourcesUnder(QStringLiteral("app"));
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        // The areas' context provider is where the view models' services are looked up.
        if (file.endsWith(QStringLiteral("/app/screencontexts.cpp")))
            continue;
        EXPECT_EQ(readsOutsideConstruction(contents(file)), QStringList()) << file.toStdString();
    }
}

} // namespace
} // namespace marqen::test
