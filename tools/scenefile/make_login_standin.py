#!/usr/bin/env python3
"""Writes tests/data/scenefile/login_standin.json: a stand-in of the hall's scene file,
described for our scene-file writer (tools/scenefile). It holds every member and callback
name the hall layer binds, on a small tree of panels; the art and layout are our own and
deliberately plain.

Usage: tools/scenefile/make_login_standin.py [output.json]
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


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/scenefile/login_standin.json"
    with open(out, "w", encoding="utf-8") as f:
        json.dump(build(), f, indent=1)
        f.write("\n")
