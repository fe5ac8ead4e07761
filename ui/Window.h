// Windowed controls: Window wraps one HWND (of our own class or a subclassed system class);
// Container is a window that holds controls, paints its windowless ones double-buffered and
// routes the mouse to them.
#pragma once

#include "Control.h"
#include "Graphics.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ui {

class Window : public Control {
  public:
    explicit Window(Container* parent) : Control(parent) {}
    ~Window() override;

    HWND Hwnd() const { return hwnd_; }
    static Window* FromHandle(HWND hwnd);

    void Move(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetFocus();
    // True when the focus is in this window or one of its descendants.
    bool ContainsFocus() const;
    void SetHandPointer(bool v) { hand_ = v; }
    void Redraw() const;
    // A window of the toolkit's own class carries its control's name as its window text, so
    // that tools outside the program (accessibility, automation, tests) can find it.
    void ShowNameAsText() const;

    // Messages that a parent reflects to the child they concern.
    virtual void OnCommand(WORD /*code*/) {}
    virtual LRESULT OnNotify(NMHDR* /*hdr*/, bool& handled) { return handled = false, 0; }
    virtual HBRUSH OnCtlColor(HDC /*dc*/) { return nullptr; }

  protected:
    // Creates a window of the toolkit's own class ("QvWindow").
    void CreateOwn(DWORD style, DWORD exStyle, const std::string& title = {});
    // Creates a window of a system class (EDIT, SysListView32, ...) and subclasses it.
    void CreateSystem(const char* className, DWORD style, DWORD exStyle);

    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT DefProc(UINT msg, WPARAM wp, LPARAM lp);
    // Runs after each change of size, with the new size already in Bounds().
    virtual void OnResize() {}

  private:
    static LRESULT CALLBACK OwnProc(HWND, UINT, WPARAM, LPARAM);
    static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
    LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    HWND ParentHwnd() const;
    void Attach(HWND hwnd);

    HWND hwnd_ = nullptr;
    bool subclassed_ = false;
    bool hand_ = false;
};

class Container : public Window {
  public:
    using Window::Window;
    ~Container() override;

    // Creates a child control of type T (constructed with this container) and names it.
    template <class T, class... A> T& Add(std::string name, A&&... args) {
        auto c = std::make_unique<T>(*this, std::forward<A>(args)...);
        T& ref = *c;
        Adopt(std::move(c), std::move(name));
        return ref;
    }
    Control& Adopt(std::unique_ptr<Control> c, std::string name);
    void Clear();

    // The control named `name` among this container's children and those of the frames in it
    // (a user control's own parts are not searched); null when there is none.
    Control* Find(const std::string& name) const;
    template <class T> T& Get(const std::string& name) const {
        auto* c = dynamic_cast<T*>(Find(name));
        if (!c) throw std::runtime_error(Name() + " has no control " + name + " of the expected type");
        return *c;
    }
    // Whether Find looks into this container's children (false for user controls).
    virtual bool ExposesChildren() const { return true; }

    Color BackColor() const { return back_; }
    void SetBackColor(Color c);
    const Picture& GetPicture() const { return picture_; }
    void SetPicture(const Picture& p);

    // Paints this container's background into `dc` as seen from a child whose client origin lies
    // at `childOrigin` (pixels in this container), for children that let it show through.
    void PaintBackdrop(HDC dc, POINT childOrigin) const;
    // Whether this container's own background lets its container's show through (magenta
    // corners of rounded skins).
    void SetSeeThrough(bool v) { seeThrough_ = v; }

    // The topmost visible, enabled windowless control that takes the mouse at a client point.
    GraphicControl* HitTest(POINT px) const;
    void InvalidatePx(const RECT& r) const;

  protected:
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;
    // A mouse press on the container itself, not on one of its windowless controls.
    virtual void OnMouseDown(int /*button*/, int /*shift*/, int /*x*/, int /*y*/) {}
    virtual void PaintBackground(HDC dc, const RECT& client) const;

  private:
    void Paint();
    LRESULT MouseButton(UINT msg, WPARAM wp, LPARAM lp);
    bool SetCursorFor(LPARAM lp);
    LRESULT Reflect(UINT msg, WPARAM wp, LPARAM lp, bool& handled);

    std::vector<std::unique_ptr<Control>> children_;
    GraphicControl* pressed_ = nullptr;
    Color back_ = SystemColor(COLOR_BTNFACE);
    Picture picture_;
    bool seeThrough_ = false;
};

// Mouse arguments in the original's terms: 1 left, 2 right, 4 middle; shift 1, ctrl 2, alt 4.
int MouseButtonOf(UINT msg);
int ShiftState();

} // namespace ui
