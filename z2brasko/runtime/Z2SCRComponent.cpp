// The SCR component, its mount files and the path router.
#include "Z2SCRComponent.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "Z2Log.h"
#include "ZSLParser.h"

// Routes configuration requests to agent components mounted on paths, and fills the mount table
// from .zsl files when the server is first used. Z2SCRComponent::evaluate hands its values to an
// interpreter that works on the router. Read, Write, Dir and Execute all go through forward, which
// picks a mount, shortens the path and has that agent evaluate a newly built term. MountAgent
// terms come in through otherCommand and extend the table, so they must run before requests for
// their paths.
ScriptingAgent::~ScriptingAgent() {
    for (auto& m : mounts_)
        m.first.reset();
    mounts_.clear();
}

ZSLValue ScriptingAgent::Read(const ZSLPath& path) {
    return forward("Read", path, ZSLValue(ZSLNull()));
}

ZSLValue ScriptingAgent::Write(const ZSLPath& path, const ZSLValue& value) {
    return forward("Write", path, value);
}

ZSLValue ScriptingAgent::Dir(const ZSLPath& path) {
    return forward("Dir", path, ZSLValue(ZSLNull()));
}

ZSLValue ScriptingAgent::Execute(const ZSLPath& path) {
    logMessage(0, "scr", 666, "Execute(%s)", path.toString().c_str());
    return forward("Execute", path, ZSLValue(ZSLNull()));
}

// Returns null for a term it does not take, but void for a MountAgent term, even when no agent
// could be created. The kinds of both arguments are tested first because the casts rely on them.
ZSLValue ScriptingAgent::otherCommand(const ZSLTerm& term) {
    const ZSLTermRep* t = term.rep();
    if (t->name() == "MountAgent" && t->size() == 2 && t->at(0)->isTerm() && t->at(1)->isPath())
        return mount(ZSLTerm(static_cast<ZSLTermRep*>(t->at(0).rep())),
                     ZSLPath(static_cast<ZSLPathRep*>(t->at(1).rep())));
    return ZSLValue(ZSLNull());
}

ZSLValue ScriptingAgent::mount(const ZSLTerm& agentTerm, const ZSLPath& path) {
    // The first mount of a path stays: a second one for an equal path returns void without
    // creating an agent.
    for (auto& m : mounts_)
        if (m.second->equal(path)) return ZSLVoid();
    const std::string& name = agentTerm->name();
    std::unique_ptr<Z2Component> agent(createServer(name.c_str()));
    if (!agent) {
        logMessage(3, "scr", 2, "Can't find component %s", name.c_str());
        return ZSLVoid();
    }
    // The agent evaluates its setup arguments in order before it enters the table, so no request
    // is forwarded to it half configured.
    for (int i = 0; i < agentTerm->size(); ++i)
        agent->evaluate(agentTerm->at(i));
    mounts_.emplace_back(std::move(agent), path);
    return ZSLVoid();
}

int ScriptingAgent::mountFor(const ZSLPath& path) const {
    int best = -1;
    // Starting at -1 lets a mount with an empty path (length 0) match when nothing longer does. If
    // mounts of length 1 and 3 are both prefixes, the one of length 3 wins in either table order.
    int bestLength = -1;
    for (size_t i = 0; i < mounts_.size(); ++i) {
        const ZSLPath& p = mounts_[i].second;
        if (!p->isPrefixOf(path)) continue;
        if (p->length() > bestLength) {
            best = static_cast<int>(i);
            bestLength = p->length();
        }
    }
    return best;
}

bool ScriptingAgent::keepsSecrets(const ZSLPath& path) {
    int best = mountFor(path);
    return best >= 0 && mounts_[static_cast<size_t>(best)].first->keepsSecrets();
}

ZSLValue ScriptingAgent::forward(const char* kind, const ZSLPath& path, const ZSLValue& value) {
    int best = mountFor(path);
    if (best < 0) {
        logMessage(3, "scr", 3, "Couldn't find an agent to handle %s", path.toString().c_str());
        return ZSLVoid();
    }
    ZSLTerm request(kind, false);
    const auto& mount = mounts_[static_cast<size_t>(best)];
    // The agent sees the path relative to its mount: under a mount of length 3, the first 3
    // elements are cut off. Read, Dir and Execute pass a null value, so their terms carry the path
    // alone.
    request->add(path->subPath(mount.second->length()));
    if (!value.isNull()) request->add(value);
    return mount.first->evaluate(request);
}

Z2SCRComponent::~Z2SCRComponent() {
    // The interpreter holds a plain pointer to the router, so it has to go first. Left to the
    // members' reverse declaration order, the router would be destroyed before it.
    interpreter_.reset();
    router_.reset();
}

void Z2SCRComponent::readMountDirectory(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        logMessage(0, "scr", 1, "Can't open directory %s for reading", directory.c_str());
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The length test comes first because size() - 4 would wrap around for shorter names.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".zsl") != 0) continue;
        std::string full = directory + "/" + name;
        struct stat st;
        if (stat(full.c_str(), &st) != 0) {
            logMessage(0, "scr", 3, "Can't read dir entry of file %s. Skipping this file.",
                       full.c_str());
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            readMountDirectory(full);
            continue;
        }
        FILE* f = fopen(full.c_str(), "re");
        if (!f) {
            logMessage(0, "scr", 2, "Can't open %s for reading. Skipping this file", full.c_str());
            continue;
        }
        ZSLValue v{ZSLNull()};
        {
            // The parser reads from f, so its scope ends before fclose.
            ZSLParser parser(f, full.c_str());
            parser.setBuffered();
            v = parser.parse();
        }
        fclose(f);
        if (!v.isNull()) interpreter_->evaluate(v);
    }
    closedir(dir);
}

ZSLValue Z2SCRComponent::evaluate(const ZSLValue& value) {
    if (!interpreter_) {
        router_ = std::make_unique<ScriptingAgent>();
        interpreter_ = std::make_unique<SCRInterpreter>(router_.get(), nullptr);
        // interpreter_ must already be set here, since readMountDirectory evaluates through it.
        // Levels are read from 0 upwards and mount keeps the first entry, so the lower level
        // number wins for an equal path.
        for (int level = 0; level < numberOfLevels(); ++level)
            readMountDirectory(levelPath(level, "scrconf"));
    }
    return interpreter_->evaluate(value);
}

namespace {
class Z2CCSCR : public Z2ComponentCreator {
  public:
    Z2CCSCR() : Z2ComponentCreator(0) {}
    Z2Component* create(const char* name) override {
        return std::string(name) == "scr" ? new Z2SCRComponent() : nullptr;
    }
    bool isServerCreator() override { return true; }
};
Z2CCSCR scrCreator;
} // namespace
