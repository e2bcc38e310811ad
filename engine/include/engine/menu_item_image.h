// An image menu item: a normal and a selected picture (and an optional disabled one), each replaceable;
// the menu (menu.h) does the touch handling and calls the item's callback.
#pragma once

#include "engine/menu.h"
#include "engine/sprite.h"

#include <string>

namespace engine {

class MenuItemImage : public MenuItem {
public:
    /// Images by file name; "" for no disabled image. Missing files give empty images (and a log line).
    [[nodiscard]] static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                      Callback cb = {});
    [[nodiscard]] static RefPtr<MenuItemImage> create(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, Callback cb = {});
    /// Images as nodes (usually sprites); selected and disabled may be nullptr.
    [[nodiscard]] static RefPtr<MenuItemImage> createWithNodes(const RefPtr<Node>& normal,
                                                               const RefPtr<Node>& selected,
                                                               const RefPtr<Node>& disabled,
                                                               Callback cb = {});
    std::string_view typeName() const override { return "MenuItemImage"; }

    /// Replaces a picture; the content size follows the normal image.
    void setNormalImage(const RefPtr<Node>& image);
    void setSelectedImage(const RefPtr<Node>& image);
    void setDisabledImage(const RefPtr<Node>& image);
    /// Replaces a picture by file name; false (the old one stays) when it cannot load.
    [[nodiscard]] bool setNormalImage(const std::string& file);
    [[nodiscard]] bool setSelectedImage(const std::string& file);
    [[nodiscard]] bool setDisabledImage(const std::string& file);
    Node* getNormalImage() const { return m_normal; }
    Node* getSelectedImage() const { return m_selected; }
    Node* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    /// Opacity and colour go to every image.
    void setOpacity(uint8_t o) override;
    void setColor(const Color3B& c) override;

protected:
    MenuItemImage() = default;

private:
    void replace(Node*& slot, const RefPtr<Node>& image);
    void updateImages();
    Node* m_normal = nullptr; // children of this item
    Node* m_selected = nullptr;
    Node* m_disabled = nullptr;
};

} // namespace engine
