#include "calc/archive_loader.h"

#include "calc/archive_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// The module's folder relative to the programs' folder and its file name
// (set by src/calc/CMakeLists.txt from the install layout).
#ifndef LIMDET_CALC_ARCHIVE_RELATIVE_DIR
#define LIMDET_CALC_ARCHIVE_RELATIVE_DIR "../lib/limdet"
#endif
#ifndef LIMDET_CALC_ARCHIVE_MODULE
#define LIMDET_CALC_ARCHIVE_MODULE "limdet_calc_archive.so"
#endif

namespace limdet {

namespace {

// The folder of the running program, links resolved.
std::string programDir()
{
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0)
        return ".";
    path.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

bool isFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool wantsArchiveModule(const std::vector<std::string>& args)
{
    for (const std::string& arg : args)
        for (const char* option : {"--archive", "--verify-archive", "--verify-record"})
            if (arg == option || arg.rfind(std::string(option) + "=", 0) == 0)
                return true;
    return false;
}

std::vector<std::string> archiveModuleLocations(const std::string& programDir)
{
    return {programDir + "/" LIMDET_CALC_ARCHIVE_RELATIVE_DIR "/" LIMDET_CALC_ARCHIVE_MODULE,
            programDir + "/" LIMDET_CALC_ARCHIVE_MODULE};
}

int runArchiveModule(int argc, const char* const* argv, std::ostream& err)
{
    const char* prefix = "limdet-calc: no se pudo usar el archivo del laboratorio: ";
    std::string tried;
    for (const std::string& path : archiveModuleLocations(programDir())) {
        if (!isFile(path)) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* why = ::dlerror();
            err << prefix << "no se pudo cargar su módulo " << path << " (" << (why ? why : "") << ").\n";
            return 2;
        }
        const auto entry = reinterpret_cast<LimdetCalcArchiveEntry>(::dlsym(module, LIMDET_CALC_ARCHIVE_ENTRY_NAME));
        if (entry == nullptr) {
            err << prefix << path << " no es el módulo de esta versión de limdet-calc.\n";
            return 2;
        }
        // The module stays loaded until the program ends: Qt's plugins and
        // the C++ runtime it loaded are torn down at exit.
        return entry(argc, argv);
    }
    err << prefix << "falta su módulo " LIMDET_CALC_ARCHIVE_MODULE " (no está en " << tried
        << "). Instale limdet completo.\n";
    return 2;
}

} // namespace limdet
