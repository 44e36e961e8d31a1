#!/usr/bin/env python3
"""Writes the hall's scene file described for our scene-file writer (tools/scenefile).

Without options: tests/data/scenefile/login_standin.json, a stand-in for the reader's tests
that holds every member and callback name the hall layer binds on a small, plain tree.

With --hall: resources/src/login.json, the hall the program loads as "ui/login.scnb": the
sign-in panel and every other panel laid out on our own art (tools/art), each button naming
the callback and the tag it means.

Usage: tools/scenefile/make_login_standin.py [--hall] [output.json]
"""
import json
import sys

WINDOW = (960, 640)


def prop(kind, name, value, platform=0):
    return {"type": kind, "name": name, "platform": platform, "value": value}


def node(cls, member=None, props=(), children=(), tag=None, position=None):
    record = {"class": cls, "properties": list(props), "children": list(children)}
    if member:
        record["assign"] = "root"
        record["member"] = member
    if position:
        record["properties"].insert(0, prop("Position", "position", [position[0], position[1], 0]))
    if tag is not None:
        record["properties"].append(prop("Integer", "tag", [tag]))
    return record


def panel(member, children=(), visible=False):
    return node("Layer", member, [prop("Size", "contentSize", [100, 100, 1]),
                                  prop("Check", "visible", [visible])], children)


def item(member=None, selector=None, tag=None, position=(0, 0)):
    props = [prop("Check", "isEnabled", [True])]
    if selector:
        props.append(prop("Block", "block", [selector, 1]))
    return node("MenuItemImage", member, props, tag=tag, position=position)


def label(member, text):
    return node("LabelTTF", member, [prop("Text", "string", [text]),
                                     prop("FloatScale", "fontSize", [20, 0])])


def sprite(member, position=(0, 0)):
    return node("Sprite", member, [prop("Byte", "opacity", [255])], position=position)


def build():
    login = panel("loginPanel", [
        item("rememberPasswordBtn", "onRememberPasswordClicked", position=(400, 280)),
        item("autoLoginBtn", "onAutoLoginClicked", position=(600, 280)),
        item(None, "onLoginClicked"), item(None, "onRegClicked"),
        item(None, "onFindPasswordClicked"), item(None, "onQuickStartClicked"),
        item(None, "onLicenseClicked"),
    ], visible=True)
    reg = panel("regPanel", [sprite("regAvatar")] +
                [sprite("regAvatarList%d" % i, (60 * i, 100)) for i in range(10)] +
                [item(None, "onCloseRegClicked", tag=21), item(None, "onRegOKClicked"),
                 item(None, "onQuickInClicked"), item(None, "onAvatarClicked")])
    gamelist = panel("gamelistPanel",
                     [item("gamelist_btnMainSelect%d" % i, "onGameClicked", 2001 + i)
                      for i in range(3)] +
                     [item("gamelist_btnMainSelect%d_button" % i, "onGameClicked", 2001 + i)
                      for i in range(3)])
    ddz = panel("ddzPanel", [item("ddz_btnMainSelect%d" % i, "onDDZGameClicked", 2001 + i)
                             for i in range(3)])
    kravo = panel("kravoPanel", [item("kravo_btnMainSelect%d" % i, "onKRAVOGameClicked", 2001 + i)
                                 for i in range(3)])
    main = panel("mainPanel", [gamelist, ddz, kravo] +
                 [item("mainitem_%d" % i, "onMainItemClicked", tag=10 + i) for i in range(4)] +
                 [item("Main_GongGao", "onMainItemClicked"), item("Main_HuoDong", "onMainItemClicked"),
                  item("Main_ShangCheng", "onShopClicked"), item("Main_PaiHang", "onMainItemClicked"),
                  item("PopNotice_Close", "onMainItemClicked"), item(None, "onOrderClicked"),
                  item(None, "onChangeInfoClicked"),
                  label("mp_name", "player"), sprite("mp_avatar"), sprite("user_head_icon")])
    payment = panel("PayMentPanel", [item(None, "onPayMentItemClicked", tag=30)])
    change_head = panel("changeheadPanel", [sprite("chgAvatar")] +
                        [sprite("chgAvatarList%d" % i, (60 * i, 100)) for i in range(10)])
    user = panel("userpanel", [label("userpanel_name", ""), label("userpanel_account", ""),
                               label("userpanel_coin", "0"), label("userpanel_id", "")])
    others = [panel(name) for name in (
        "iosPayMentPanel", "wxPayMentPanel", "netPayMentPanel", "Layer_GameInfo",
        "Layer_YuanBao", "Layer_MoreGame", "resetpwdpanel", "chgPasswordpanel",
        "chgNickpanel", "bdmobilepanel", "messagepaypanel", "GiftPanel")]
    root = node("LoginLayer", None, [prop("Size", "contentSize", [WINDOW[0], WINDOW[1], 0]),
                                     prop("Check", "isTouchEnabled", [True])],
                [login, reg, main, payment, change_head, user] + others +
                [label("version", "Ver: 0")])
    return {"version": 5, "scriptControlled": False, "autoPlay": -1, "sequences": [],
            "root": root}


# ---- The hall ---------------------------------------------------------------------------------

# The sheet of the hall's buttons and frames, loaded by the first frame the file names, so the
# hall layer finds "editback.png" and the tab frames in the cache when the file is read.
HALL_SHEET = "ui/hall.plist"
TEXT = [79, 21, 6]
WHITE = [255, 255, 255]
CENTRE = (WINDOW[0] / 2, WINDOW[1] / 2)


def at(x, y):
    return prop("Position", "position", [x, y, 0])


def anchor(x, y):
    return prop("Point", "anchorPoint", [x, y])


def scaled(factor):
    return prop("ScaleLock", "scale", [factor, factor, 0])


def picture(file, position=CENTRE, member=None, extra=()):
    """A sprite of a whole picture file."""
    return node("Sprite", member, [at(*position), prop("SpriteFrame", "displayFrame", ["", file])]
                + list(extra))


def panel_picture(file, position=CENTRE):
    """The picture of a panel that is off the screen at start: the hall loads it when the
    panel is first shown."""
    return node("PanelPicture", None, [at(*position), prop("String", "pictureFile", [file])])


def frame(name, position, member=None, extra=()):
    """A sprite of a frame of the hall's sheet."""
    return node("Sprite", member,
                [at(*position), prop("SpriteFrame", "displayFrame", [HALL_SHEET, name])]
                + list(extra))


def button(look, selector, position, tag=None, member=None, disabled=False, extra=(),
           children=()):
    """A menu item of the hall's sheet: look_01 normal, look_02 pressed (and look_03
    disabled), calling selector on the hall layer with the item's tag."""
    props = [at(*position),
             prop("SpriteFrame", "normalSpriteFrame", [HALL_SHEET, look + "_01.png"]),
             prop("SpriteFrame", "selectedSpriteFrame", [HALL_SHEET, look + "_02.png"])]
    if disabled:
        props.append(prop("SpriteFrame", "disabledSpriteFrame", [HALL_SHEET, look + "_03.png"]))
    props += [prop("Check", "isEnabled", [True]), prop("Block", "block", [selector, 1])]
    props += list(extra)
    record = node("MenuItemImage", member, props, children)
    if tag is not None:
        record["properties"].append(prop("Integer", "tag", [tag]))
    return record


def toggle(member, look, selector, position):
    """An on/off item: the normal frame shows off, the selected frame on."""
    props = [at(*position),
             prop("SpriteFrame", "normalSpriteFrame", [HALL_SHEET, look + "_01.png"]),
             prop("SpriteFrame", "selectedSpriteFrame", [HALL_SHEET, look + "_02.png"]),
             prop("Check", "isEnabled", [True]), prop("Block", "block", [selector, 1])]
    return node("MenuItemImage", member, props)


def menu(*items):
    return node("Menu", None, [at(0, 0)], items)


def text(string, position, size, colour=TEXT, member=None, anchor_point=(0.5, 0.5)):
    return node("LabelTTF", member, [
        at(*position), anchor(*anchor_point), prop("Text", "string", [string]),
        prop("FontTTF", "fontName", [""]), prop("FloatScale", "fontSize", [size, 0]),
        prop("Color3", "color", colour)])


def hall_panel(member, children, visible=False):
    return node("Layer", member, [prop("Size", "contentSize", [WINDOW[0], WINDOW[1], 0]),
                                  prop("Check", "visible", [visible])], children)


def close(tag, position, selector="onCloseRegClicked", member=None):
    return button("close", selector, position, tag, member)


def avatar_choices(member_prefix, y):
    """Ten avatar items tagged 0 to 9 (onAvatarClicked), each holding its list sprite: a row
    centred on the window, narrow enough to stay inside the parchment of the narrower avatar
    panel (720 wide) with room to spare at both ends."""
    items = []
    pitch = 65
    for i in range(10):
        face = picture("avatar/head%d.png" % i, (56, 56), "%s%d" % (member_prefix, i),
                       [scaled(0.9)])
        ring = [prop("SpriteFrame", "normalSpriteFrame", [HALL_SHEET, "avatar_frame.png"]),
                prop("Check", "isEnabled", [True]), prop("Block", "block", ["onAvatarClicked", 1]),
                scaled(0.55), at(WINDOW[0] / 2 + pitch * (i - 4.5), y)]
        item = node("MenuItemImage", None, ring, [face])
        item["properties"].append(prop("Integer", "tag", [i]))
        items.append(item)
    return items


def field_labels(rows, x=None, size=22):
    return [text(label, (x, y), size, anchor_point=(0, 0.5)) for label, y in rows]


def login_panel():
    return hall_panel("loginPanel", [
        picture("ui/bg/login_bg.png"),
        menu(toggle("rememberPasswordBtn", "remember", "onRememberPasswordClicked", (640, 285)),
             toggle("autoLoginBtn", "autologin", "onAutoLoginClicked", (820, 285)),
             button("login", "onLoginClicked", (600, 215)),
             button("quickin", "onQuickInClicked", (820, 215)),
             button("reg", "onRegClicked", (575, 150)),
             button("findpwd", "onFindPasswordClicked", (740, 150)),
             button("service", "onLicenseClicked", (872, 150)))], visible=True)


def room_cards(member_prefix, look_prefix, selector):
    return [button("%s_%d" % (look_prefix, i), selector, (210 + 270 * i, 330), 2001 + i,
                   "%s%d" % (member_prefix, i), disabled=True) for i in range(3)]


def main_panel():
    games = hall_panel("gamelistPanel", [menu(*(
        [button(look, "onGameClicked", (210 + 270 * i, 330), 2001 + i,
                "gamelist_btnMainSelect%d" % i)
         for i, look in enumerate(("game_ddz", "game_kravo", "game_more"))] +
        [button("ok", "onGameClicked", (210 + 270 * i, 150), 2001 + i,
                "gamelist_btnMainSelect%d_button" % i) for i in range(3)]))], visible=True)
    ddz = hall_panel("ddzPanel", [menu(*room_cards("ddz_btnMainSelect", "ddzroom",
                                                    "onDDZGameClicked"))])
    kravo = hall_panel("kravoPanel", [menu(*room_cards("kravo_btnMainSelect", "kravoroom",
                                                        "onKRAVOGameClicked"))])
    top = [("Main_GongGao", "main_notice", 27), ("Main_HuoDong", "main_activity", 29),
           ("Main_ShangCheng", "main_store", 33), ("Main_PaiHang", "main_rank", 30)]
    bottom = [("mainitem_0", "main_user", 21), ("mainitem_1", "main_pay", 23),
              ("mainitem_2", "main_help", 32), ("mainitem_3", "main_more", 34)]
    return hall_panel("mainPanel", [
        panel_picture("ui/bg/hall_bg.png"),
        frame("avatar_frame.png", (74, 566), extra=[scaled(0.8)]),
        picture("avatar/head0.png", (74, 566), "mp_avatar", [scaled(0.75)]),
        text("", (140, 592), 24, WHITE, "mp_name", (0, 0.5)),
        frame("coin.png", (186, 522), extra=[scaled(0.7)]),
        games,
        menu(*([button(look, "onMainItemClicked", (560 + 100 * i, 580), tag, member)
                for i, (member, look, tag) in enumerate(top)] +
               [button(look, "onMainItemClicked", (560 + 100 * i, 60), tag, member)
                for i, (member, look, tag) in enumerate(bottom)] +
               [button("main_back", "onMainItemClicked", (80, 50), 31),
                button("quickstart", "onQuickStartClicked", (300, 60))])),
        ddz, kravo])


def reg_panel():
    return hall_panel("regPanel", [
        # Raised a little, so that the top row of boxes sits below the panel's title.
        panel_picture("ui/bg/panel_reg.png", (480, 340)),
        # The code picture names the image code's row; the SMS code's row has its caption.
        *field_labels([("短信码", 410)], 520),
        frame("avatar_frame.png", (770, 165), extra=[scaled(0.9)]),
        picture("avatar/head0.png", (770, 165), "regAvatar", [scaled(0.8)]),
        menu(*(avatar_choices("regAvatarList", 270) + [
            close(21, (845, 595)),
            # Between the SMS code's box (ending at x 733) and the frame (from x 843).
            button("getcode", "onCloseRegClicked", (788, 410), 37, extra=[scaled(0.66)]),
            button("regok", "onRegOKClicked", (480, 125), 31)]))])


def user_panel():
    return hall_panel("userpanel", [
        panel_picture("ui/bg/panel_user.png"),
        frame("avatar_frame.png", (290, 400)),
        picture("avatar/head0.png", (290, 400), "user_head_icon"),
        # Each value after its caption.
        *field_labels([("昵称：", 450), ("账号：", 410), ("金豆：", 370), ("ID：", 330)], 365),
        text("", (440, 450), 24, TEXT, "userpanel_name", (0, 0.5)),
        text("", (440, 410), 24, TEXT, "userpanel_account", (0, 0.5)),
        text("0", (440, 370), 24, TEXT, "userpanel_coin", (0, 0.5)),
        text("", (440, 330), 24, TEXT, "userpanel_id", (0, 0.5)),
        menu(button("chghead", "onMainItemClicked", (300, 230), 101),
             button("bindphone", "onMainItemClicked", (480, 230), 102),
             button("chgpwd", "onMainItemClicked", (660, 230), 103),
             button("logout", "onMainItemClicked", (390, 150), 104),
             button("recommend", "onMainItemClicked", (570, 150), 22),
             close(199, (785, 525), "onMainItemClicked"))])


def change_head_panel():
    return hall_panel("changeheadPanel", [
        panel_picture("ui/bg/panel_head.png"),
        frame("avatar_frame.png", (480, 430)),
        picture("avatar/head0.png", (480, 430), "chgAvatar"),
        menu(*(avatar_choices("chgAvatarList", 280) + [
            button("ok", "onRegOKClicked", (400, 140), 32),
            button("back", "onMainItemClicked", (560, 140), 110)]))])


def bind_panel():
    return hall_panel("bdmobilepanel", [
        panel_picture("ui/bg/panel_bind.png"),
        *field_labels([("密码", 402), ("手机号", 344), ("短信码", 228)], 215),
        menu(button("getcode", "onMainItemClicked", (640, 228), 120),
             button("clear", "onMainItemClicked", (330, 130), 121),
             button("bind", "onMainItemClicked", (480, 130), 122),
             button("back", "onMainItemClicked", (630, 130), 111))])


def password_panel():
    return hall_panel("chgPasswordpanel", [
        panel_picture("ui/bg/panel_pwd.png"),
        *field_labels([("旧密码", 400), ("新密码", 334), ("确认密码", 267)], 240),
        menu(button("clear", "onMainItemClicked", (330, 175), 131),
             button("ok", "onMainItemClicked", (480, 175), 132),
             button("back", "onMainItemClicked", (630, 175), 130))])


def nick_panel():
    # Only signing out closes it: no account action changes a nickname.
    return hall_panel("chgNickpanel", [
        panel_picture("ui/bg/panel_nick.png"),
        text("昵称暂时不能修改", CENTRE, 26)])


def reset_panel():
    return hall_panel("resetpwdpanel", [
        panel_picture("ui/bg/panel_reset.png"),
        # The code picture names the image code's row; the SMS code's row has its caption.
        *field_labels([("账号", 479), ("新密码", 424), ("确认密码", 369), ("短信码", 117)], 185),
        text("已绑定手机的账号可用短信找回", (480, 220), 20),
        menu(close(140, (795, 575), "onMainItemClicked"),
             button("resetdevice", "onMainItemClicked", (480, 300), 142),
             button("getcode", "onMainItemClicked", (470, 117), 141),
             button("resetsms", "onMainItemClicked", (680, 130), 143))])


def page_panel(member, picture_file, close_tag, close_member=None):
    return hall_panel(member, [panel_picture(picture_file),
                               menu(close(close_tag, (925, 605), member=close_member))])


def payment_panel():
    looks = [("pay_msg", 51), ("pay_bank", 52), ("pay_ali", 53), ("pay_wx", 54)]
    return hall_panel("PayMentPanel", [
        panel_picture("ui/bg/panel_pay.png"),
        menu(*([button(look, "onPayMentItemClicked", (340 + 280 * (i % 2), 370 - 120 * (i // 2)),
                       tag) for i, (look, tag) in enumerate(looks)] +
               [close(30, (805, 525))]))])


def store_panel():
    return hall_panel("iosPayMentPanel", [
        panel_picture("ui/bg/panel_store.png"),
        menu(*([button("product_%d" % tag, "onPayMentItemClicked", (255 + 150 * i, 300), tag,
                       extra=[scaled(0.8)]) for i, tag in enumerate(range(61, 65))] +
               [close(31, (845, 545))]))])


def wx_panel():
    return hall_panel("wxPayMentPanel", [
        panel_picture("ui/bg/panel_wxpay.png"),
        menu(*([button("wxamount_%d" % tag, "onPayMentItemClicked",
                       (300 + 180 * (i % 3), 370 - 110 * (i // 3)), tag)
                for i, tag in enumerate(range(71, 77))] + [close(41, (805, 525))]))])


def message_pay_panel():
    return hall_panel("messagepaypanel", [
        panel_picture("ui/bg/panel_msgpay.png"),
        text("短信支付请按运营商提示操作", CENTRE, 24),
        menu(close(29, (745, 485)), button("back", "onChangeInfoClicked", (480, 210), 5))])


def gift_panel():
    # On the screen from the start and without a mask: it sits in the free corner left of the
    # sign-in panel, so the sign-in panel stays whole and usable.
    return hall_panel("GiftPanel", [
        frame("gift_box.png", (100, 95)),
        text("每日礼包", (100, 20), 20, WHITE),
        menu(close(25, (172, 158)))], visible=True)


def build_hall():
    panels = [main_panel(), payment_panel(), store_panel(), wx_panel(),
              page_panel("netPayMentPanel", "ui/bg/panel_netpay.png", 32),
              page_panel("Layer_GameInfo", "ui/bg/panel_notice.png", 34, "PopNotice_Close"),
              page_panel("Layer_YuanBao", "ui/bg/panel_activity.png", 35),
              page_panel("Layer_MoreGame", "ui/bg/panel_moregame.png", 36),
              change_head_panel(), reset_panel(), user_panel(), password_panel(), nick_panel(),
              bind_panel(), message_pay_panel(), reg_panel()]
    # Drawn in this order: the background, the panels that leave the layer when it is built,
    # the sign-in panel, then what stays above it: the gift panel, the shop and order items and
    # the version.
    root = node("LoginLayer", None, [prop("Size", "contentSize", [WINDOW[0], WINDOW[1], 0]),
                                     prop("Check", "isTouchEnabled", [True])],
                [picture("ui/bg/mainbg.png")] + panels + [login_panel(), gift_panel(),
                 menu(button("main_store", "onShopClicked", (60, 585)),
                      button("main_pay", "onOrderClicked", (165, 585))),
                 text("Ver: 0", (950, 16), 18, WHITE, "version", (1, 0.5))])
    return {"version": 5, "scriptControlled": False, "autoPlay": -1, "sequences": [],
            "root": root}


if __name__ == "__main__":
    args = sys.argv[1:]
    hall = "--hall" in args
    args = [a for a in args if a != "--hall"]
    default = "resources/src/login.json" if hall else "tests/data/scenefile/login_standin.json"
    out = args[0] if args else default
    with open(out, "w", encoding="utf-8") as f:
        json.dump(build_hall() if hall else build(), f, indent=1, ensure_ascii=False)
        f.write("\n")
