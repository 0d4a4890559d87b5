"""Layouts of the menus: loading, intro, home with its cards and song page, top bar, settings,
more games, achievements, rankings and languages."""

from layoutkit import *  # noqa: F401,F403

WHITE_LINE = {"color": [255, 255, 255, 255], "width": 2}


def loading_scene():
    return layout([
        sprite("bg", None, (360, 640), [
            sprite("logo", "loading_ui_logo.png", (360, 800)),
            # Above the background's keyboard (its keys start 300 px from the bottom).
            image("loadingBarBg", "loading_ui_bar_bg.png", (360, 360), (480, 28), [
                bar("loadingBar", "loading_ui_bar.png", (240, 14), (480, 28), 0)]),
            text("text", "Loading...", (360, 420), 32, SOFT),
        ], file="menu_background.png"),
    ], sheets=["loading.plist"])


def start_scene():
    return layout([
        screen_bg("background"),
        node("bg1", (0, 0), [
            text("text1", "Tap the black tiles", (360, 1170), 48, INK),
            text("text2", "Never tap the white ones!", (360, 1090), 44, PINK),
            text("text3", "And play the music!", (360, 1010), 44, BLUE),
        ]),
        node("bg2", (0, 0), [
            text("text", "Your first song is ready!", (360, 900), 40, TEXT),
            text("nameText", "", (360, 840), 40, INK),
            node("diskNode", (360, 590), [sprite("ring", "loading_ui_disk_ring.png", (0, 0), z=1)]),
            button("playButton", "common_ui_button_green.png", (360, 260), (340, 110), "Play", 48),
        ]),
    ], sheets=["loading.plist"])


def card(name, icon, title, tips, go_key, extra=(), tip_width=258):
    kids = [image("cardBg", "home_ui_card.png", (360, 110), (680, 205)), icon,
            text("Text_title", title, (210, 168), 36, INK, anchor=[0, 0.5])]
    for i, key in enumerate(tips):
        kids.append(text(f"Text_tip_{i}", key, (210, 122 - i * 32), 24, SOFT, anchor=[0, 0.5]))
    kids.append(button("Button_go", "home_ui_button_go.png", (600, 62), (150, 70), children=[
        text("Text_go", go_key, (75, 37), 32, WHITE)]))
    kids += list(extra)
    return panel(name, (0, 0), (720, 225), kids, touch=False)


def player_panel():
    bg = image("Image_personbg", "home_ui_person_bg.png", (360, 165), (680, 315), [
        image("avatarSlot", "common_ui_slot.png", (110, 200), scale=1.55),
        sprite("Sprite_avatar", "avatar_1.png", (110, 200), scale=1.3),
        text("Text_name", "", (220, 270), 38, WHITE, anchor=[0, 0.5]),
        button("Button_editname", "home_ui_button_edit.png", (560, 270), visible=False),
        button("Button_rank", "home_ui_top_pill.png", (600, 270), (120, 56), children=[
            sprite("icon", "home_ui_buttom_icon_rank.png", (30, 28), scale=0.7)]),
        text("Text_rank", "", (620, 270), 26, BLUE, anchor=[0, 0.5]),
        image("loadingBar_bg", "home_ui_exp_bg.png", (220, 215), (400, 24), [
            bar("LoadingBar", "home_ui_exp.png", (200, 12), (400, 24), 0),
            text("Text_exp", "0/0", (200, 13), 18, WHITE)], anchor=[0, 0.5]),
        sprite("star_king", "main_ui_icon_crown2.png", (240, 160), scale=0.8),
        text("Text_starking", "x0", (268, 160), 30, WHITE, anchor=[0, 0.5]),
        sprite("star_star", "main_ui_icon_star2.png", (400, 160), scale=0.8),
        text("Text_star", "x0", (428, 160), 30, WHITE, anchor=[0, 0.5]),
        # Grows upward from just above the button, clear of the avatar, whatever the script's line height.
        text("Text_facebooktip", "", (400, 86), 22, WHITE, textArea=[420, 0], align="center", anchor=[0.5, 0]),
        button("Button_facebook", "home_ui_button_facebook.png", (340, 46), (560, 64)),
        # The brand mark sits alone at the button's left so the translated invitation has the rest.
        text("Text_login", "f", (106, 48), 44, WHITE),
        text("Text_facebookto", "Log in with Facebook", (360, 48), 28, WHITE),
    ], cascadeOpacity=True)
    return panel("Panel", (0, 0), (720, 330), [bg], touch=False)


def main_scene():
    battle_icon = sprite("icon", "home_ui_icon_disc_blue.png", (110, 110), [
        sprite("icon_1", "home_ui_icon_battle.png", (60, 60), [node("icon_2", (60, 60))], color=[255, 255, 255])],
        color=[255, 170, 190])
    challenge_icon = node("icon", (110, 110), [
        sprite("Sprite_4", "home_ui_icon_challenge.png", (0, 0), [
            sprite(f"star_{k}", "main_ui_icon_star2.png", (20 + 40 * (k - 1), 112 + (6 if k == 2 else 0)), scale=0.55)
            for k in (1, 2, 3)])])
    bars = [sprite(f"Sprite_{k}", "home_ui_bar_white.png", (22 + (k - 1) * 28, 0), anchor=[0.5, 0],
                   scale=[1, [0.9, 1.3, 0.7][k - 1]]) for k in (1, 2, 3)]
    leader_icon = sprite("icon", "home_ui_icon_disc_blue.png", (110, 110), [
        panel("Panel_6", (18, 28), (84, 70), bars, clipping=True)])
    coins = image("Image_bg_1", "home_ui_card.png", (188, 110), (334, 205), [
        sprite("icon", "home_ui_icon_coins.png", (52, 158), scale=0.55),
        text("Text_title", "Free Coins", (190, 158), 32, INK),
        text("Text_tip_0", "Watch a video to get %d coins", (167, 102), 22, SOFT),
        button("Button_go", "home_ui_button_go.png", (167, 40), (180, 60), children=[
            text("Text_go", "Watch", (90, 32), 28, WHITE)]),
    ], touch=True)
    settings = image("Image_bg", "home_ui_card.png", (532, 110), (334, 205), [
        sprite("icon", "home_ui_icon_setting.png", (167, 120)),
        text("Text_title", "Settings", (167, 40), 32, INK),
    ], touch=True)
    items = [
        player_panel(),
        card("Panel_0", battle_icon, "Online Battle", ["Play live with up to 4", "20 coins per round", "Winner takes all!"], "GO"),
        card("Panel_1", challenge_icon, "Speed Challenge", ["How fast can you tap?", "The speed keeps rising", "-YouBest:"], "GO",
             # Top right, clear of the tips (up to 258 wide from x 210) and of the go button.
             [button("Button_rank", "home_ui_top_pill.png", (600, 165), (90, 56), children=[
                 sprite("icon", "home_ui_buttom_icon_rank.png", (45, 28), scale=0.8)])]),
        panel("Panel_3", (0, 0), (720, 225), [coins, settings]),
        card("Panel_4", leader_icon, "Leaderboard", ["Collect stars and crowns", "Climb the world ranking!"], "GO"),
        card("Panel_5", sprite("icon", "home_ui_icon_reward.png", (110, 110)), "Achievements",
             ["Complete tasks to win lives and coins"], "GO"),
    ]

    def tab(name, x, frame, icon, y):
        return button(name, None, (x, 60), (360, 120), children=[
            sprite("bg", frame, (180, y), [sprite("icon", icon, (170, 60))], anchor=[0.5, 0])])
    return layout([
        screen_bg(),
        node("Node_songlist", (0, 0)),
        listview("ListView", (0, 110), (720, 1070), items, 6),
        node("Node_buttom", (0, 0), [
            nine("barBg", "home_ui_bottom_bar.png", (360, 55), (720, 110)),
            tab("Button_music", 180, "home_ui_button_4.png", "home_ui_tab_music.png", 20),
            tab("Button_home", 540, "home_ui_button_3.png", "home_ui_tab_home.png", 0),
        ]),
    ])


def top_layer():
    return layout([
        sprite("barBg", "home_ui_top_bg.png", (360, 1230), scale=[11.25, 1.6]),
        button("Button_lv", "home_ui_top_pill.png", (120, 1230), (190, 60), children=[
            sprite("icon", "home_ui_top_lv.png", (30, 30), scale=0.8),
            text("Text_lv2", "1", (110, 31), 30, BLUE)]),
        button("Button_lift", "home_ui_top_pill.png", (360, 1230), (190, 60), children=[
            sprite("icon", "common_ui_top_icon_life.png", (30, 30)),
            text("Text_lift", "5", (110, 31), 30, PINK)]),
        button("Button_coin", "home_ui_top_pill.png", (600, 1230), (190, 60), children=[
            sprite("icon", "common_ui_top_icon_icon.png", (30, 30)),
            counting("Text_coin", "200", (100, 31), 30, GOLD),
            sprite("plus", "home_ui_top_plus.png", (166, 30), scale=0.8)]),
    ])


def reward_scene():
    return layout([
        # "bg" carries the background effects; the code adds the achievement table (720 x 1113) below the title.
        screen_bg("bg"),
        text("Text_title", "Achievements", (360, 1146), 44, INK),
        button("backButton", "common_ui_button_back.png", (60, 1146)),
    ])


def settings_scene():
    def row(name, icon, children):
        return panel(name, (0, 0), (660, 120), [image("rowBg", "setting_ui_row.png", (330, 60), (660, 110)), icon] + children,
                     touch=True)
    rows = [
        row("soundItem", node("icon", (66, 60), [sprite("icon", "setting_ui_icon_sound2.png", (0, 0))]), [
            text("text", "Sound", (130, 60), 34, INK, anchor=[0, 0.5]),
            button("offButton", "setting_ui_switch_off.png", (570, 60), visible=False),
            button("noButton", "setting_ui_switch_on.png", (570, 60))]),
        row("appPushItem", sprite("icon", "setting_ui_icon_app.png", (66, 60)), [
            text("nameText", "", (130, 60), 30, INK, anchor=[0, 0.5]),
            button("playButton", "common_ui_button_green.png", (560, 60), (160, 70), "Open", 30)]),
        row("moreGameItem", sprite("icon", "setting_ui_icon_more.png", (66, 60)), [
            text("text", "More Games", (130, 60), 34, INK, anchor=[0, 0.5]),
            text("numText", "", (600, 60), 30, PINK)]),
        row("languageItem", sprite("icon", "setting_ui_icon_language.png", (66, 60)), [
            text("text", "Language", (130, 60), 34, INK, anchor=[0, 0.5])]),
        row("rateItem", sprite("icon", "setting_ui_icon_rate.png", (66, 60)), [
            text("text", "Rate Us", (130, 60), 34, INK, anchor=[0, 0.5])]),
        row("versionItem", sprite("icon", "setting_ui_icon_version.png", (66, 60)), [
            text("nameText", "Version", (130, 60), 34, INK, anchor=[0, 0.5]),
            text("versionText", "1.0", (620, 60), 30, SOFT, anchor=[1, 0.5])]),
    ]
    return layout([
        screen_bg(),
        text("Text_title", "Settings", (360, 1110), 44, INK),
        button("backButton", "common_ui_button_back.png", (60, 1110)),
        listview("listView", (30, 160), (660, 880), rows, 14),
    ], cascadeOpacity=True)


def more_game_scene():
    item = panel("item", (0, 0), (687, 240), [panel("line", (0, 0), (687, 2), color=[154, 154, 154])])
    return layout([
        sprite("bg", None, (360, 640), [
            image("topBar", "more_game_ui_topbar.png", (360, 1225), (720, 110), [
                button("backButton", "common_ui_button_back.png", (60, 55)),
                text("text", "More Games", (360, 55), 40, INK)]),
            listview("appListView", (16.5, 40), (687, 1120), [item]),
        ], file="menu_background.png"),
    ])


def songs_layer():
    def tab(name, x, key, selected):
        frame = "song_ui_button_1.png" if selected else "song_ui_button_2.png"
        return button(name, None, (x, 1125), (170, 90), children=[
            sprite("bg", frame, (85, 10 if selected else 0), [
                text("Text_name", key, (85, 40), 30, WHITE if selected else TEXT)], anchor=[0.5, 0])])
    return layout([
        tab("Button_music", 170, "SONGS", True),
        tab("Button_chart", 360, "CHART", False),
        tab("Button_favorite", 550, "FAVORITE", False),
        # The song table (683 x 970) places itself at (19.5, 132) in this node, so that it
        # grows up from (18.5, 110), between the bottom tabs and these.
        node("Node_tableview", (-1, -22)),
    ])


def rank_layer():
    return layout([
        panel("bgPanel", (0, 0), SCREEN, color=[245, 247, 251], touch=True),
        # The code adds the ranking (720 x 1118, from the bottom edge) under this header.
        text("Text_title", "LEADERBOARD ", (360, 1228), 44, INK),
        button("backButton", "common_ui_button_back.png", (60, 1228)),
        sprite("person_icon", "Rank_0006_star.png", (70, 1158)),
        text("Text_person", "You", (104, 1158), 30, INK, anchor=[0, 0.5]),
        text("Text_login_tip", "Log in to see your friends' ranks", (360, 150), 26, SOFT),
        button("Button_facebook", "home_ui_button_facebook.png", (360, 80), (460, 70), children=[
            text("text", "Log in with Facebook", (230, 37), 28, WHITE)]),
    ])


def language_layer():
    row = panel("item", (0, 0), (680, 100), [
        image("rowBg", "setting_ui_row.png", (340, 50), (680, 92)),
        text("text", "English", (40, 50), 34, INK, anchor=[0, 0.5]),
    ], touch=True)
    return layout([
        panel("bgPanel", (0, 0), SCREEN, color=[245, 247, 251], touch=True),
        text("Text_title", "Language", (360, 1200), 44, INK),
        button("backButton", "common_ui_button_back.png", (60, 1200)),
        listview("listView", (20, 60), (680, 1060), [row], 10),
    ])


SCREENS = {
    "loadingScene.csb": loading_scene,
    "startScene.csb": start_scene,
    "mainScene.csb": main_scene,
    "topLayer.csb": top_layer,
    "rewardScene.csb": reward_scene,
    "settingsScene.csb": settings_scene,
    "moreGameScene.csb": more_game_scene,
    "songsLayer.csb": songs_layer,
    "rankLayer.csb": rank_layer,
    "languageSettingsLayer.csb": language_layer,
}
