"""Layouts of the game and its result screens: the board and HUD, pause, continue, result, battle."""

from layoutkit import *  # noqa: F401,F403


def game_scene():
    eyes = node("Node_eye", (0, 0), [
        sprite("eye_face", "game_ui_face.png", (364.3, 95.9)),
        sprite("eye_white", "game_ui_eye.png", (289.66, 95.9)),
        sprite("eye_white_0", "game_ui_eye.png", (438.93, 95.9)),
        sprite("eye_yanjin", "game_ui_pupil.png", (289.66, 95.9)),
        sprite("eye_yanjin_0", "game_ui_pupil.png", (438.93, 95.9)),
        # Lids hang from the top of each eye; a blink grows them down from 20 to 41.
        panel("Panel_yanpi", (289.66, 126), (45, 20), anchor=[0.5, 1], color=[138, 147, 166], opacity=255),
        panel("Panel_yanpi_0", (438.93, 126), (45, 20), anchor=[0.5, 1], color=[138, 147, 166], opacity=255),
    ])
    lines = node("lineNode", (0, 0), [sprite(f"line{i}", "game_ui_line.png", (180 * i, 640), scale=[1, 80]) for i in (1, 2, 3)])
    hud = node("functionNode", (0, 0), cascadeOpacity=True, children=[
        button("pauseButton", "game_ui_button_pause.png", (56, 1220)),
        sprite("barbg", "game_ui_bar_bg.png", (360, 1236), [
            bar("LoadingBar", "game_ui_bar.png", (150, 12), (292, 16), 0)]),
        sprite("star1", "main_ui_icon_star1.png", (310, 1236), scale=0.8),
        sprite("star2", "main_ui_icon_star1.png", (410, 1236), scale=0.8),
        sprite("star3", "main_ui_icon_star1.png", (506, 1236), scale=0.8),
        text("scoreNumText", "0", (360, 1140), 96, PINK, outline={"color": [255, 255, 255, 255], "width": 3}),
        text("nameText", "", (360, 1040), 40, TEXT, outline={"color": [255, 255, 255, 255], "width": 2}),
        node("starNode", (360, 960)),
        node("coinNode", (620, 1160), cascadeOpacity=True, children=[
            sprite("light", "game_ui_light.png", (-40, 0), scale=0.6),
            sprite("coinIcon", "main_ui_icon_gold_1.png", (-40, 0)),
            text("numText", "0", (10, 0), 36, GOLD, anchor=[0, 0.5], outline={"color": [255, 255, 255, 255], "width": 2}),
        ]),
    ])
    players = []
    for i in range(1, 5):
        players.append(node(f"playerNode{i}", (96, 1140 - (i - 1) * 76), [
            nine("slot", "game_ui_slot.png", (44, 0), (170, 64)),
            sprite("avatar", "avatar_1.png", (-10, 0), scale=0.42),
            text("scoreNumText", "0", (60, 0), 30, WHITE),
        ]))
    battle = node("battleFunctionNode", (0, 0), [
        text("scoreNumText", "0", (360, 1140), 96, PINK, outline={"color": [255, 255, 255, 255], "width": 3}),
        text("startNumText", "", (360, 700), 200, BLUE, outline={"color": [255, 255, 255, 255], "width": 4}),
        text("nameText", "", (360, 1040), 40, TEXT, outline={"color": [255, 255, 255, 255], "width": 2}),
        node("playerNode", (0, 0), players),
    ])
    return layout([
        sprite("bg", None, (360, 640), file="main_ui_backgroubd_1_1.png", z=0),
        dict(eyes, z=1), dict(lines, z=2), node("gameNode", (0, 0), z=3), dict(hud, z=4), dict(battle, z=4),
    ])


def pause_dialog():
    def choice(name, key, y, frame):
        return panel(name, (360, y), (420, 110), [
            image("bg", frame, (210, 55), (420, 110)),
            text("text", key, (210, 58), 44, WHITE)], anchor=[0.5, 0.5], touch=True, cascadeOpacity=True)
    return layout([
        shelter(),
        choice("resumeButton", "Resume", 800, "common_ui_button_green.png"),
        choice("restartButton", "Restart", 640, "common_ui_button_blue.png"),
        choice("backButton", "Menu", 480, "common_ui_button_gray.png"),
    ])


def continue_dialog():
    size = (600, 620)
    return layout([
        shelter(),
        dialog_bg(size, [
            text("text", "Continue from here?", (300, 548), 40, TEXT),
            image("timeProgressBg", "time_ui_number_background_1.png", (300, 380), children=[
                text("numText", "5", (80, 80), 84, WHITE)]),
            button("continueButton", "common_ui_button_green.png", (300, 190), (360, 96), children=[
                sprite("coinIcon", "common_ui_top_icon_icon.png", (120, 50), scale=1.2),
                text("numText", "200", (200, 50), 40, WHITE)]),
            button("cancelButton", "common_ui_button_gray.png", (300, 70), (300, 76), "No, thanks", 30),
        ], pos=(360, 700)),
        button("videoFrame", "common_ui_button_orange.png", (360, 280), (420, 96), "Get free coins.", 32, children=[
            sprite("icon", "common_ui_video.png", (44, 50), scale=0.8)]),
    ])


def end_scene():
    white = {"color": [255, 255, 255, 255], "width": 2}
    slots = [sprite(f"starSlot{i + 1}", "ending_ui_icon_star2.png", (x, y)) for i, (x, y) in enumerate([(-150, 140), (0, 170), (150, 140)])]
    normal = node("normalNode", (360, 880), [
        text("nameText", "", (0, 240), 40, TEXT),
        *slots,
        text("scoreNumText", "0", (0, 20), 120, PINK, outline=white),
        text("bestScoreText", "", (0, -50), 30, SOFT),
        sprite("expIcon", "home_ui_top_lv.png", (-160, -100), scale=0.6),
        text("expText", "+0", (-130, -100), 32, BLUE, anchor=[0, 0.5]),
        sprite("coinIcon", "common_ui_top_icon_icon.png", (60, -100)),
        text("coinNumText", "+0", (90, -100), 32, GOLD, anchor=[0, 0.5]),
        # Right of the score, under the third star.
        node("newRecord", (240, 45), cascadeOpacity=True, children=[
            sprite("ribbon", "ending_ui_new_record.png", (0, 0), rotation=20),
            text("text", "New record!", (0, 0), 28, WHITE, rotation=20)], visible=False),
    ])
    challenge = node("challengeNode", (360, 880), [
        text("text1", "Your speed", (0, 240), 40, TEXT),
        text("numText", "0.000", (0, 140), 110, PINK, outline=white),
        text("text3", "tiles/s", (0, 60), 34, SOFT),
        text("bestText", "", (0, 10), 30, SOFT),
        text("expText", "+0", (0, -40), 34, BLUE),
        text("text2", "The faster you tap, the more EXP you earn!", (0, -100), 26, SOFT),
        node("newRecord", (230, 190), cascadeOpacity=True, children=[
            sprite("ribbon", "ending_ui_new_record.png", (0, 0), rotation=20),
            text("text", "New record!", (0, 0), 28, WHITE, rotation=20)], visible=False),
    ], visible=False)
    frames = []
    for i in range(1, 5):
        frames.append(panel(f"playerFrame{i}", (14 + (i - 1) * 133, 16), (126, 250), [
            image("frameBg", "ending_ui_player_frame.png", (63, 125), (126, 250)),
            sprite("Sprite_num", "ending_ui_icon_%d.png" % min(i, 3), (63, 224), scale=0.7),
            image("slot", "common_ui_slot.png", (63, 140), children=[
                sprite("avatar", "avatar_%d.png" % (1 + i % 2), (56, 56), scale=0.8)]),
            text("num", "%d" % i, (22, 224), 28, SOFT),
            text("nameText", "", (63, 70), 24, TEXT),
            text("score", "0", (63, 36), 28, PINK),
        ], touch=False, cascadeOpacity=True))
    frames.append(panel("playerFrame5", (546, 16), (126, 250), [
        image("frameBg", "ending_ui_invite.png", (63, 125), (126, 250)),
        sprite("plus", "ending_ui_plus.png", (63, 150)),
        text("text", "Invite friends", (63, 70), 22, BLUE, textArea=[116, 0], align="center"),
    ], touch=True, cascadeOpacity=True))

    def tab(name, x, key, frame):
        return button(name, None, (x, 340), (187, 80), children=[
            image("icon", frame, (93.5, 0 if frame.endswith("2.png") else 10), (187, 70), anchor=[0.5, 0], children=[
                text("Text_name", key, (93.5, 38), 30, WHITE if frame.endswith("1.png") else TEXT)])])
    rank = image("rankbg", "ending_ui_rank_bg.png", (360, 445), (690, 390), [
        tab("Button_friend", 110, "Friends", "ending_ui_button_1.png"),
        tab("Button_global", 305, "Global", "ending_ui_button_2.png"),
        text("Text_ranking", "Full ranking", (590, 366), 28, BLUE, touch=True),
        *frames,
        button("Button_fb", "ending_ui_button_friends.png", (345, 140), (360, 84), "Log in with Facebook", 28, z=2),
    ], anchor=[0.5, 0.5])
    return layout([
        screen_bg(),
        normal, challenge, rank,
        # Left, so the new-record ribbon on the right stays whole.
        button("Button_share", "ending_ui_button_share.png", (80, 1000)),
        button("backButton", "ending_ui_button_back.png", (150, 130)),
        button("restartButton", "ending_ui_button_restart.png", (360, 130)),
        button("nextButton", "ending_ui_button_next.png", (570, 130)),
        button("videoButton", "ending_ui_button_video.png", (360, 700), (440, 96), children=[
            sprite("effect", "ending_ui_effect_light.png", (50, 48), scale=0.45, z=-1),
            sprite("icon", "common_ui_video.png", (50, 50)),
            text("text1", "FREE", (120, 50), 30, WHITE, anchor=[0, 0.5]),
            text("text2", "Get free coins.", (200, 50), 28, WHITE, anchor=[0, 0.5])], z=1),
    ])


def player_frame_battle(i, x, y):
    # A card per seat: the avatar (shown 166 wide) in its ring, the name under it, the flag as a badge.
    return image(f"playerFrame{i}", "online_ui_player_frame.png", (x, y), (300, 300), [
        image("slot", "common_ui_slot.png", (150, 182), (172, 172), children=[
            sprite("avatar", "avatar_%d.png" % (1 + i % 2), (86, 86), scale=166 / 128)]),
        text("nameText", "Waiting...", (150, 52), 28, TEXT),
        node("countryNode", (222, 118), [
            sprite("clipping", "online_ui_country_1.png", (0, 0)),
            sprite("slot", "online_ui_flag_ring.png", (0, 0), visible=False)]),
    ])


SEATS = [(200, 975), (520, 975), (200, 660), (520, 660)]


def battle_scene():
    chat_frames = []
    for i, (x, y) in enumerate(SEATS, start=1):
        chat_frames.append(image(f"chatFrame{i}", "online_ui_chat_bubble.png", (x + 40, y + 150), (220, 80), [
            text("text", "", (110, 44), 26, TEXT),
            sprite("emotion", "emotion_1.png", (110, 44), scale=0.7, visible=False)], visible=False))
    emotions = []
    for n in range(1, 49):
        col, row = (n - 1) % 6, (n - 1) // 6
        emotions.append(button(f"button{n}", f"emotion_{n}.png", (60 + col * 100, 800 - 50 - row * 100)))
    quick = ["Hello!", "Good luck!", "Let's go!", "Hurry up!", "Well played!", "One more round?"]
    items = [panel(f"item{i}", (0, 0), (600, 80), [
        image("bg", "common_ui_panel_inner.png", (300, 40), (580, 70)),
        text("text", key, (300, 42), 30, TEXT)], touch=True) for i, key in enumerate(quick)]
    chat = node("chatNode", (0, 0), cascadeOpacity=True, children=[
        panel("chatShade", (0, 0), SCREEN, color=[0, 0, 0], opacity=90, touch=True),
        button("closeButton", "common_ui_button_close.png", (650, 600)),
        image("emotionFrame", "common_ui_panel.png", (360, 320), (640, 480), [
            scrollview("scrollView", (20, 20), (600, 440), (600, 800), emotions)], anchor=[0.5, 0.5]),
        image("quickTextFrame", "common_ui_panel.png", (360, 320), (640, 480), [
            listview("listView", (20, 20), (600, 440), items, 8)], anchor=[0.5, 0.5], visible=False),
    ], visible=False)
    layer = node("layerNode", (0, 0), cascadeOpacity=True, children=[
        node("playerNode", (0, 0), [player_frame_battle(i, x, y) for i, (x, y) in enumerate(SEATS, start=1)]),
        # Above the cards, so a bubble may reach over the card above it.
        node("chatFrameNode", (0, 0), chat_frames),
        text("tipText", "Waiting for more player", (360, 455), 34, TEXT),
        text("text", "Require %d coins each time challenge, winner will get all.", (360, 390), 26, SOFT,
             textArea=[600, 0], align="center"),
        button("startButton", "common_ui_button_green.png", (360, 290), (360, 110), "Start", 44),
        button("quickTextButton", "online_ui_button_text.png", (250, 140)),
        button("emotionButton", "online_ui_button_emotion.png", (470, 140)),
        chat,
    ])
    return layout([
        screen_bg(),
        text("Text_battle", "Online Battle", (360, 1200), 44, TEXT),
        button("exitButton", "common_ui_button_back.png", (60, 1200)),
        layer,
    ])


def battle_win_dialog():
    return layout([
        shelter(),
        sprite("light", "ending_ui_effect_light.png", (359, 808), scale=2.0),
        node("Node_star", (0, 0)),
        image("bar", "online_ui_win_bar.png", (360, 640), (480, 110), [
            text("text", "You win, please keep it.", (240, 58), 30, WHITE)]),
        # The notes grow up from their feet when the overlay opens.
        sprite("gif_0", "online_ui_gif.png", (240, 840), anchor=[0.5, 0]),
        sprite("gif_1", "online_ui_gif_1.png", (360, 900), anchor=[0.5, 0]),
        sprite("gif_2", "online_ui_gif_2.png", (480, 840), anchor=[0.5, 0]),
    ])


def battle_end_scene():
    frames = []
    for i in range(1, 5):
        y = 1000 - (i - 1) * 160
        frames.append(image(f"frame{i}", "online_ui_player_frame.png", (360, y), (640, 140), [
            image("slot", "common_ui_slot.png", (80, 70), (132, 132), children=[
                sprite("avatar", "avatar_%d.png" % (1 + i % 2), (66, 66), scale=127 / 128)]),
            text("nameText", "", (170, 95), 30, TEXT, anchor=[0, 0.5]),
            node("countryNode", (190, 45), [
                sprite("clipping", "online_ui_country_1.png", (0, 0), scale=0.7),
                sprite("slot", "online_ui_flag_ring.png", (0, 0), visible=False)]),
            text("scoreNumText", "0", (440, 70), 40, PINK),
            sprite("coinIcon", "common_ui_top_icon_icon.png", (540, 70)),
            text("coinNumText", "0", (566, 70), 30, GOLD, anchor=[0, 0.5]),
        ]))
    return layout([
        screen_bg(),
        text("Text_battle", "Battle Result", (360, 1200), 44, TEXT),
        node("playerNode", (0, 0), frames),
        text("tipText", "Update Score...", (360, 420), 30, SOFT),
        text("text", "", (360, 360), 28, SOFT, textArea=[600, 0], align="center"),
        button("continueButton", "common_ui_button_green.png", (360, 220), (360, 110), "Continue", 40),
        button("exitButton", "common_ui_button_back.png", (60, 1200)),
    ])


SCREENS = {
    "gameScene.csb": game_scene,
    "pauseDialogLayer.csb": pause_dialog,
    "continueGameDialogLayer.csb": continue_dialog,
    "endScene.csb": end_scene,
    "battleScene.csb": battle_scene,
    "battleWinDialogLayer.csb": battle_win_dialog,
    "battleEndScene.csb": battle_end_scene,
}
