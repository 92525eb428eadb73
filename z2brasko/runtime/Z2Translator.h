// The translator, which replaces locale texts by their translation from the
// running module's message catalogue, and the server wrapper that puts it in
// front of a user-interface server.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "Z2Component.h"

class Z2TranslatorComponent : public Z2Component {
  public:
    bool isServer() override { return true; }
    std::string name() override { return "translator"; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void setServerOptions(int, char**) override {}

    ZSLValue translate(const ZSLValue& value);

  private:
    ZSLValue translateBlock(const ZSLValue& block);
    ZSLValue localise(const ZSLValue& locale);
    void renewBinding();

    std::string moduleName_;
    std::string language_;
    bool changed_ = true;
    // False while a catalogue of the module was found damaged.
    bool bound_ = true;
    std::set<std::string> damagedReported_;
};

class Z2TranslatedServer : public Z2Component {
  public:
    Z2TranslatedServer(Z2Component* server, Z2Component* translator);
    ~Z2TranslatedServer() override;
    bool isServer() override { return true; }
    std::string name() override { return "translatedserver"; }
    ZSLValue evaluate(const ZSLValue& value) override;
    void setServerOptions(int, char**) override {}

  private:
    std::unique_ptr<Z2Component> server_;
    std::unique_ptr<Z2Component> translator_;
    bool started_ = false;
};
