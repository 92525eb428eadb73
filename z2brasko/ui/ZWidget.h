// The abstract widget: every element of a dialog, and the dialog itself, in
// every front-end.  Widgets are found, read and written by their id paths.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "ZSLValue.h"

class ZGui;

class ZWidget {
  public:
    ZWidget(ZGui* gui, const ZSLValue& id, void* widgetRep);
    ZWidget(const ZWidget&) = delete;
    ZWidget& operator=(const ZWidget&) = delete;
    virtual ~ZWidget();

    virtual std::vector<ZWidget*> children() { return {}; }
    virtual void queryValues(const ZSLTerm& prefix);
    virtual void changeValues(const ZSLTerm& prefix, const ZSLMap& values);
    virtual ZSLValue controlWidget(const ZSLValue& command);
    virtual ZSLValue getValue() { return ZSLValue(ZSLNull()); }
    virtual void setValue(const ZSLValue&) {}
    virtual void setEnabling(bool) {}
    virtual void setLabel(const ZSLValue&) {}
    virtual void setKeyboardFocus() {}
    virtual bool hStretchable() { return hStretchable_; }
    virtual bool vStretchable() { return vStretchable_; }

    ZSLValue id() const { return id_; }
    void* widgetRep() const { return widgetRep_; }
    ZGui* gui() const { return gui_; }
    ZWidget* findWidget(const ZSLTerm& searched);

    // The id path of a widget with `id` inside the path `prefix`.
    static ZSLTerm appendIdPath(const ZSLTerm& prefix, const ZSLTerm& id);
    // Whether `widgetId` is a prefix of `searched`; `rest` gets what is left.
    static bool matchIdPrefix(const ZSLTerm& searched, const ZSLTerm& widgetId, ZSLTerm& rest);

    // The id as a term; null when the widget has none.
    ZSLTerm idTerm() const;

  protected:
    ZGui* gui_;
    ZSLValue id_;
    void* widgetRep_;
    bool vStretchable_ = false;
    bool hStretchable_ = false;

  private:
    using ValuesByPath = std::unordered_map<std::string, ZSLValue>;
    void changeValuesByPath(const ZSLTerm& prefix, const ValuesByPath& values);
};
