"""Layouts of the dialogs: a shade "shelterLayer" and a panel "bg" under each root."""

from layoutkit import *  # noqa: F401,F403


def alert_dialog():
    size = (600, 400)
    return layout([shelter(), dialog_bg(size, [
        text("contentText", "", (300, 250), 32, TEXT, textArea=[520, 0], align="center"),
        button("okButton", "common_ui_button_blue.png", (300, 90), (240, 84), "OK"),
    ])])


def loading_dialog():
    return layout([shelter(), image("bg", "rank_head.png", (360, 640), (320, 220), [
        sprite("icon", "common_ui_icon_loading.png", (160, 130)),
        text("text", "Loading...", (160, 50), 30, WHITE),
    ], anchor=[0.5, 0.5], cascadeOpacity=True)])


def audition_dialog():
    size = (620, 760)
    return layout([shelter(), dialog_bg(size, [
        close_button(size),
        # The code clips the picture to the disc and lays this over it: the record's grooves.
        sprite("pictureShadow", "listen_ui_picture_background.png", (310, 480), opacity=70),
        sprite("picture", "picture_twinkle_twinkle_little_star.png", (310, 480), scale=1.5),
        text("nameText", "", (310, 300), 38, INK),
        image("timeProgressBar", "common_ui_bar_bg.png", (310, 230), (460, 16), [
            # the fill follows the dot: the code sets its width to the dot's x
            image("progress", "common_ui_bar.png", (0, 8), (24, 16), anchor=[0, 0.5]),
            sprite("dot", "common_ui_dot.png", (0, 8))]),
        text("currentTimeText", "0:00", (80, 190), 24, SOFT, anchor=[0, 0.5]),
        text("totalTimeText", "0:00", (540, 190), 24, SOFT, anchor=[1, 0.5]),
        button("unlockButton", "common_ui_button_green.png", (310, 90), (300, 90), "Unlock", 36),
    ])])


def song_unlock_dialog():
    size = (600, 460)
    return layout([shelter(), dialog_bg(size, [
        text("title", "Unlock Song", (300, 400), 40, INK),
        close_button(size, label=True),
        text("contentText", "", (300, 260), 30, TEXT, textArea=[520, 0], align="center"),
        button("yesButton", "common_ui_button_green.png", (440, 90), (220, 84), "Yes"),
        button("noButton", "common_ui_button_gray.png", (160, 90), (220, 84), "No"),
        button("okButton", "common_ui_button_blue.png", (300, 90), (240, 84), "OK", visible=False),
    ])])


def level_info_dialog():
    size = (600, 640)
    songs = [text(f"songText{i}", "", (300, 220 - (i - 1) * 50), 28, TEXT) for i in (1, 2, 3)]
    return layout([shelter(), dialog_bg(size, [
        close_button(size),
        sprite("badge", "level_ui_badge.png", (300, 540), scale=0.6),
        text("text_leve", "LEVEL", (300, 450), 44, INK),
        node("expBar", (300, 395), [
            image("barBg", "common_ui_bar_bg.png", (0, 0), (420, 30)),
            bar("progressBar", "common_ui_bar.png", (0, 0), (420, 30), 0),
            # Dark, so it reads on the empty bar as well as on the filled part.
            text("numText", "0/0", (0, 2), 22, TEXT)]),
        text("text", "Next level", (300, 335), 30, SOFT),
        sprite("coinIcon", "common_ui_top_icon_icon.png", (200, 285)),
        text("coinNumText", "+0", (226, 285), 30, GOLD, anchor=[0, 0.5]),
        sprite("lifeIcon", "common_ui_top_icon_life.png", (370, 285)),
        text("lifeNumText", "+0", (396, 285), 30, PINK, anchor=[0, 0.5]),
        *songs,
    ])])


def level_up_dialog():
    size = (620, 820)
    frames = []
    for i in (1, 2, 3):
        frames.append(image(f"songFrame{i}", "level_ui_song_frame.png", (310, 420 - (i - 1) * 90), (540, 80), [
            text("songText", "", (30, 40), 28, TEXT, anchor=[0, 0.5]),
            button("button", "home_ui_button_2.png", (460, 40), (120, 56), children=[
                text("text", "Play", (60, 30), 26, WHITE)])]))
    return layout([shelter(), dialog_bg(size, [
        text("text_title", "Level Up!", (310, 760), 48, BLUE),
        sprite("badge", "level_ui_badge.png", (310, 640), scale=0.8),
        text("text_leve", "1", (310, 636), 56, BLUE),
        sprite("coinIcon", "common_ui_top_icon_icon.png", (200, 530)),
        text("coinNumText", "+0", (226, 530), 32, GOLD, anchor=[0, 0.5]),
        sprite("lifeIcon", "common_ui_top_icon_life.png", (380, 530)),
        text("lifeNumText", "+0", (406, 530), 32, PINK, anchor=[0, 0.5]),
        text("text", "New songs unlocked", (310, 480), 30, SOFT),
        *frames,
        button("button_collect", "common_ui_button_green.png", (310, 80), (300, 90), "Collect", 36),
    ])])


def buy_life_dialog():
    size = (620, 580)
    packs = []
    for i, (lives, price) in enumerate([(5, 220), (10, 430), (20, 850)], start=1):
        packs.append(image(f"buyFrame{i}", "level_ui_pack.png", (310, 410 - (i - 1) * 140), (540, 120), [
            sprite("icon", "level_ui_heart_big.png", (70, 60), scale=0.8),
            text("lifeText", f"x{lives}", (130, 60), 40, PINK, anchor=[0, 0.5]),
            button("button", "common_ui_button_green.png", (420, 60), (190, 80), children=[
                sprite("coinIcon", "common_ui_top_icon_icon.png", (44, 42)),
                text("text", str(price), (110, 42), 34, WHITE)])]))
    return layout([shelter(), dialog_bg(size, [
        text("text_title", "Buy Lives", (310, 520), 44, INK),
        close_button(size),
        *packs,
    ])])


def buy_coins_dialog():
    size = (620, 560)
    return layout([shelter(), dialog_bg(size, [
        text("text_title", "Free Coins", (310, 500), 44, INK),
        close_button(size),
        # The watch button sits inside its frame, under the reward.
        image("videoFrame", "level_ui_pack.png", (310, 290), (540, 300), [
            sprite("icon", "level_ui_coin_big.png", (270, 225)),
            text("numText", "+100", (270, 150), 34, GOLD),
            button("button", "common_ui_button_orange.png", (270, 65), (300, 90), children=[
                sprite("icon", "common_ui_video.png", (60, 47), scale=0.8),
                text("text", "Watch", (170, 47), 36, WHITE)])]),
        text("tipText", "", (310, 60), 24, SOFT),
    ])])


def challenge_dialog():
    size = (640, 980)
    head = panel("head", (0, 0), (560, 10))
    row = panel("item", (0, 0), (560, 90), [
        image("rowBg", "rank_background_3.png", (280, 45), (556, 84)),
        text("numText", "1", (40, 45), 30, SOFT),
        image("picture", "avatar_1.png", (110, 45), scale=0.5),
        text("nameText", "", (160, 58), 26, INK, anchor=[0, 0.5]),
        text("speedNumText", "0.000", (160, 28), 24, PINK, anchor=[0, 0.5]),
        # The unit follows the speed (always "%.3f", one or two digits before the point).
        text("text", "tiles/s", (250, 28), 22, SOFT, anchor=[0, 0.5]),
    ])
    frame = image("frame", "common_ui_panel_inner.png", (320, 470), (580, 640), [
        image("frame", "common_ui_frame.png", (290, 590), (540, 80), [
            text("text", "Your Best:", (270, 42), 30, INK)]),
        node("loginNode", (290, 160), [
            text("text1", "After the login %s,", (0, 90), 28, TEXT),
            text("text2", "you can see the world's fastest players.", (0, 50), 24, SOFT, textArea=[520, 0], align="center"),
            button("loginButton", "common_ui_button_blue.png", (0, -40), (320, 84), children=[
                text("text", "Google Play", (160, 44), 32, WHITE)])]),
        listview("listView", (10, 10), (560, 530), [head, row], 6),
    ])
    return layout([shelter(), dialog_bg(size, [
        close_button(size),
        text("title", "Players online", (320, 920), 34, INK, children=[
            text("numText", "0", (-14, 24), 34, PINK, anchor=[1, 0.5])]),
        frame,
        button("challengeButton", "common_ui_button_green.png", (320, 80), (320, 96), "Start", 40, children=[
            sprite("lifeIcon", "common_ui_top_icon_life.png", (40, 50))]),
    ])])


def daily_reward_dialog():
    size = (600, 620)
    return layout([shelter(), dialog_bg(size, [
        text("title", "Daily Reward", (300, 560), 44, INK),
        sprite("icon", "level_ui_coin_big.png", (300, 420), scale=1.3),
        text("numText", "+50", (300, 300), 48, GOLD),
        text("contentText", "Consecutive sign in %d days.", (300, 240), 28, TEXT),
        # Limited to 400 wide by the code: it wraps within that rather than being squeezed.
        text("text", "Come back every day for more coins!", (300, 190), 22, SOFT, textArea=[400, 0], align="center"),
        button("getButton", "common_ui_button_green.png", (300, 80), (280, 90), "Get", 38),
    ])])


def comment_dialog():
    size = (620, 560)
    stars = [sprite(f"star{i}", "comment_star_1.png", (70 + (i - 1) * 100, 50)) for i in range(1, 6)]
    return layout([shelter(), dialog_bg(size, [
        close_button(size),
        # The code limits the text to 300 wide: it wraps within that rather than being squeezed.
        text("text", "Enjoying the game? Please rate us!", (310, 430), 32, INK, textArea=[300, 0], align="center"),
        image("starsFrame", "common_ui_panel_inner.png", (310, 300), (540, 110), stars),
        button("okButton", "common_ui_button_green.png", (430, 110), (220, 84), "OK"),
        button("exitButton", "common_ui_button_gray.png", (190, 110), (220, 84), "Exit"),
    ])])


SCREENS = {
    "alertDialogLayer.csb": alert_dialog,
    "loadingDialogLayer.csb": loading_dialog,
    "auditionDialogLayer.csb": audition_dialog,
    "songUnlockDialogLayer.csb": song_unlock_dialog,
    "levelInfoDialogLayer.csb": level_info_dialog,
    "levelUpDialogLayer.csb": level_up_dialog,
    "buyLifeDialogLayer.csb": buy_life_dialog,
    "buyCoinsDialogLayer.csb": buy_coins_dialog,
    "challengeDialogLayer.csb": challenge_dialog,
    "dailyRewardDialogLayer.csb": daily_reward_dialog,
    "commentDialogLayer.csb": comment_dialog,
}
