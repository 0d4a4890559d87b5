"""Small builders for layout nodes (the JSON format read by the engine's layout reader).

Every builder returns a plain dict; positions are design units of the 720 x 1280 screen, origin
bottom-left, relative to the parent's bottom-left corner.
"""

FONT = "NotoSans-Regular.ttf"
INK = [27, 29, 35]
TEXT = [93, 92, 101]
SOFT = [110, 110, 115]
WHITE = [255, 255, 255]
BLUE = [58, 141, 222]
PINK = [255, 92, 124]
GOLD = [229, 154, 18]
GREEN = [35, 154, 94]
SCREEN = (720, 1280)

# Nine-patch insets [x, y, w, h] of the shared frames, from their top-left corners.
INSETS = {
    "common_ui_panel.png": [34, 34, 28, 22],
    "rank_head.png": [24, 24, 12, 12],
    "common_ui_panel_inner.png": [18, 18, 12, 12],
    "common_ui_frame.png": [22, 22, 20, 20],
    "common_ui_button_blue.png": [34, 30, 28, 20],
    "common_ui_button_green.png": [34, 30, 28, 20],
    "common_ui_button_pink.png": [34, 30, 28, 20],
    "common_ui_button_gray.png": [34, 30, 28, 20],
    "common_ui_button_orange.png": [34, 30, 28, 20],
    "common_ui_bar_bg.png": [12, 6, 8, 12],
    "common_ui_bar.png": [12, 6, 8, 12],
    "common_icon_1.png": [20, 18, 20, 14],
    "ending_ui_button_1.png": [26, 24, 135, 22],
    "ending_ui_button_2.png": [26, 24, 135, 22],
    "ending_ui_button_video.png": [38, 34, 44, 28],
    "ending_ui_button_friends.png": [32, 30, 56, 24],
    "ending_ui_rank_bg.png": [30, 30, 36, 36],
    "ending_ui_player_frame.png": [20, 20, 24, 24],
    "ending_ui_invite.png": [20, 20, 24, 24],
    "home_ui_card.png": [30, 30, 36, 36],
    "home_ui_person_bg.png": [30, 30, 36, 36],
    "home_ui_button_go.png": [32, 28, 32, 22],
    "home_ui_button_facebook.png": [30, 26, 36, 20],
    "home_ui_exp_bg.png": [11, 5, 10, 12],
    "home_ui_exp.png": [11, 5, 10, 12],
    "home_ui_top_pill.png": [28, 20, 8, 16],
    "home_ui_button_2.png": [24, 22, 16, 15],
    "home_ui_buttom_background_3.png": [20, 20, 20, 20],
    "home_ui_bottom_bar.png": [4, 4, 56, 56],
    "level_ui_pack.png": [26, 26, 44, 44],
    "level_ui_song_frame.png": [26, 26, 44, 44],
    "setting_ui_row.png": [22, 22, 20, 20],
    "more_game_ui_topbar.png": [4, 4, 56, 50],
    "more_game_ui_item_bg.png": [22, 22, 20, 20],
    "online_ui_chat_bubble.png": [22, 20, 20, 16],
    "online_ui_player_frame.png": [28, 28, 40, 40],
    "online_ui_chat_frame.png": [30, 30, 36, 36],
    "online_ui_win_bar.png": [32, 10, 32, 44],
    "loading_ui_bar_bg.png": [14, 8, 12, 12],
    "loading_ui_bar.png": [14, 8, 12, 12],
    "game_ui_bar_bg.png": [12, 4, 276, 16],
    "game_ui_bar.png": [8, 4, 276, 8],
    "game_ui_slot.png": [32, 10, 96, 44],
    "rank_background_3.png": [13, 14, 6, 4],
    "rank_background_5.png": [13, 14, 6, 4],
    "reward_ui_background_1.png": [13, 14, 6, 4],
}


def _base(kind, name, pos, extra):
    n = {"kind": kind, "name": name}
    if pos is not None:
        n["position"] = list(pos)
    for k, v in extra.items():
        if v is not None:
            n[k] = v
    return n


def node(name, pos=(0, 0), children=(), **kw):
    return _base("Node", name, pos, dict(kw, children=list(children) or None))


def sprite(name, frame=None, pos=(0, 0), children=(), file=None, **kw):
    return _base("Sprite", name, pos, dict(kw, frame=frame, file=file, children=list(children) or None))


def nine(name, frame, pos, size, children=(), **kw):
    return _base("Scale9Sprite", name, pos, dict(kw, frame=frame, capInsets=INSETS[frame], size=list(size),
                                                 children=list(children) or None))


def text(name, key, pos, size=30, color=TEXT, children=(), **kw):
    return _base("Text", name, pos, dict(kw, text=key, font=FONT, fontSize=size, textColor=list(color) + [255],
                                         children=list(children) or None))


def counting(name, value, pos, size=30, color=TEXT, **kw):
    return _base("CountingText", name, pos, dict(kw, text=value, font=FONT, fontSize=size, textColor=list(color) + [255]))


def image(name, frame, pos, size=None, children=(), **kw):
    extra = dict(kw, frame=frame, children=list(children) or None)
    if size is not None:
        extra["size"] = list(size)
        if frame in INSETS:
            extra["scale9"] = True
            extra["capInsets"] = INSETS[frame]
    return _base("ImageView", name, pos, extra)


def button(name, frame, pos, size=None, label=None, label_size=34, label_color=WHITE, children=(), **kw):
    extra = dict(kw, normal=frame, pressed=frame) if frame else dict(kw)
    kids = []
    if size is not None:
        extra["size"] = list(size)
        if frame in INSETS:
            extra["scale9"] = True
            extra["capInsets"] = INSETS[frame]
    if label is not None:
        w, h = size if size is not None else (0, 0)
        kids.append(text("text", label, (w / 2, h / 2 + 2), label_size, label_color))
    extra["children"] = kids + list(children) or None
    return _base("Button", name, pos, extra)


def panel(name, pos, size, children=(), color=None, opacity=255, **kw):
    extra = dict(kw, size=list(size), children=list(children) or None)
    if color is not None:
        extra["background"] = {"type": "solid", "color": list(color), "opacity": opacity}
    return _base("Panel", name, pos, extra)


def bar(name, frame, pos, size, percent=0, **kw):
    extra = dict(kw, frame=frame, percent=percent, size=list(size), direction="left")
    if frame in INSETS:
        extra["scale9"] = True
        extra["capInsets"] = INSETS[frame]
    return _base("LoadingBar", name, pos, extra)


def listview(name, pos, size, items, margin=0, **kw):
    return _base("ListView", name, pos, dict(kw, size=list(size), itemsMargin=margin, gravity="center",
                                             scrollBar={"enabled": False}, children=list(items)))


def scrollview(name, pos, size, inner, children=(), **kw):
    return _base("ScrollView", name, pos, dict(kw, size=list(size), innerSize=list(inner), direction="vertical",
                                               scrollBar={"color": [144, 171, 213], "width": 8, "opacity": 200},
                                               children=list(children)))


def particles(name, file, pos, **kw):
    return _base("ParticleSystem", name, pos, dict(kw, file=file))


def shelter():
    """The dialog's full-screen shade that makes it modal."""
    return panel("shelterLayer", (0, 0), SCREEN, touch=True, color=[0, 0, 0], opacity=150)


def dialog_bg(size, children, pos=(360, 640), frame="common_ui_panel.png"):
    """The dialog's panel "bg", centred; children sit in its own coordinates."""
    return image("bg", frame, pos, size, children, anchor=[0.5, 0.5], cascadeOpacity=True)


def close_button(panel_size, name="closeButton", label=False):
    """The round cross at the panel's top-right corner; `label` adds the empty "text" some dialogs look up."""
    w, h = panel_size
    kids = [text("text", "", (32, 32), 20, WHITE)] if label else []
    return button(name, "common_ui_button_close.png", (w - 30, h - 30), children=kids)


def screen_bg(name="bg", children=()):
    return sprite(name, None, (360, 640), children, file="menu_background.png")


def layout(root_children, sheets=(), name="root", **root_kw):
    doc = {"version": 1}
    if sheets:
        doc["sheets"] = list(sheets)
    doc["root"] = {"kind": "Node", "name": name, "size": list(SCREEN), **root_kw, "children": list(root_children)}
    return doc
