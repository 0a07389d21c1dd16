<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CPlayerApp</name>
    <message>
        <source>DLLの読み込みに失敗しました。
再生方法を変更しますか？

(設定終了後、ソフトを終了しますので再度起動してください)</source>
        <translation>The playback engine could not be loaded.
Change the playback method?

(The program ends after the settings; please start it again.)</translation>
    </message>
    <message>
        <source>リストの作成に失敗しました</source>
        <translation>The playlist could not be written</translation>
    </message>
    <message>
        <source>ウインドウが見つかりませんでした</source>
        <translation>The running player&apos;s window was not found</translation>
    </message>
    <message>
        <source>起動中のredoz3uduruvが応答しません</source>
        <translation>The running redoz3uduruv does not answer</translation>
    </message>
    <message>
        <source>データフォルダを作成できませんでした</source>
        <translation>The data folder could not be created</translation>
    </message>
    <message>
        <source>m3uファイル(*.m3u)</source>
        <translation>M3U playlists (*.m3u)</translation>
    </message>
    <message>
        <source>このデスクトップには通知領域（トレイ）がないため、トレイアイコンは表示されません。トレイに隠す設定は使わず、メインウインドウをタスクバーに表示したままにします。</source>
        <translation>This desktop has no notification area (tray), so the tray icon is not shown. Windows are not hidden into the tray; the main window stays in the taskbar.</translation>
    </message>
</context>
<context>
    <name>CPlayerView</name>
    <message>
        <source>MP3ファイル(*.mp3),M3Uファイル(*.m3u) (*.mp3 *.m3u *.m3u8)</source>
        <translation>MP3 files and M3U playlists (*.mp3 *.m3u *.m3u8)</translation>
    </message>
    <message>
        <source>メインメニュー</source>
        <translation>Main menu</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>お気に入り</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>リストメニュー</source>
        <translation>List menu</translation>
    </message>
    <message>
        <source>ソート/並び替え</source>
        <translation>Sort/Reorder</translation>
    </message>
</context>
<context>
    <name>CSetDlg</name>
    <message>
        <source>設定</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>プレイヤー関連</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>タグ、ソフト関連</source>
        <translation>Tags and program</translation>
    </message>
    <message>
        <source>デフォルト</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>CfavoriteDlg</name>
    <message>
        <source>お気に入り</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>お気に入りに登録するファイルを選択してください</source>
        <translation>Choose a file to add to the favorites</translation>
    </message>
    <message>
        <source>MP3ファイル(*.mp3),M3Uファイル(*.m3u) (*.mp3 *.m3u)</source>
        <translation>MP3 and M3U files (*.mp3 *.m3u)</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File...</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder...</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>一覧</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>読み込むファイル、フォルダ</source>
        <translation>File or folder to load</translation>
    </message>
    <message>
        <source>名前が入力されていません</source>
        <translation>Enter a name.</translation>
    </message>
    <message>
        <source>読み込むパスが入力されていません</source>
        <translation>Enter the file or folder to load.</translation>
    </message>
    <message>
        <source>この名前はすでに登録されています
さらに追加しますか？</source>
        <translation>This name is already in the favorites.
Add it anyway?</translation>
    </message>
    <message>
        <source>この名前はすでに登録されています
編集しますか？</source>
        <translation>This name is already in the favorites.
Change the entry anyway?</translation>
    </message>
    <message>
        <source>このパスはすでに登録されています
さらに追加しますか？</source>
        <translation>This path is already in the favorites.
Add it anyway?</translation>
    </message>
    <message>
        <source>このパスはすでに登録されています
編集しますか？</source>
        <translation>This path is already in the favorites.
Change the entry anyway?</translation>
    </message>
    <message>
        <source>50個までしか設定できません</source>
        <translation>You can keep at most 50 favorites.</translation>
    </message>
    <message>
        <source>お気に入りリストの更新に失敗しました</source>
        <translation>Could not save the favorites.</translation>
    </message>
</context>
<context>
    <name>ChotkeyDlg</name>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>前の曲へ</source>
        <translation>Previous song</translation>
    </message>
    <message>
        <source>次の曲へ</source>
        <translation>Next song</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>シャッフル</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>グローバルホットキー設定</source>
        <translation>Global hotkeys</translation>
    </message>
    <message>
        <source>処理</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>ホットキー</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>変更</source>
        <translation>Assign</translation>
    </message>
    <message>
        <source>同じキーが設定されている箇所があります</source>
        <translation>The same key is assigned to more than one action.</translation>
    </message>
    <message>
        <source>このデスクトップではホットキーをデスクトップが管理しています。ここで選んだキーは候補として渡されます。実際のキーはデスクトップのショートカット設定で確認・変更してください。</source>
        <translation>On this desktop the desktop manages the hotkeys. The keys chosen here are passed on as suggestions; check or change the actual keys in the desktop&apos;s shortcut settings.</translation>
    </message>
    <message>
        <source>ホットキーを登録できませんでした: %1</source>
        <translation>Could not register the hotkeys: %1</translation>
    </message>
    <message>
        <source>「%1」だけでは設定できません。文字・記号・移動などのキーは Ctrl、Alt、Shift のどれかと組み合わせてください（そのままでは、ほかのすべてのプログラムでそのキーが使えなくなります）。単独で使えるのはファンクションキー、メディアキー、テンキーです。</source>
        <translation>&quot;%1&quot; alone cannot be used. Combine letter, symbol and movement keys with Ctrl, Alt or Shift (on its own the key would stop working in every other program). Function keys, media keys and keypad keys can be used alone.</translation>
    </message>
    <message>
        <source>ほかのプログラムが使っているか、このデスクトップでは登録できないキーです。</source>
        <translation>Another program uses them, or this desktop cannot register them.</translation>
    </message>
</context>
<context>
    <name>Codepages</name>
    <message>
        <source>GBK (簡体字中国語)</source>
        <translation>GBK (Simplified Chinese)</translation>
    </message>
    <message>
        <source>Big5 (繁体字中国語)</source>
        <translation>Big5 (Traditional Chinese)</translation>
    </message>
    <message>
        <source>CP949 (韓国語)</source>
        <translation>CP949 (Korean)</translation>
    </message>
    <message>
        <source>CP1251 (キリル文字)</source>
        <translation>CP1251 (Cyrillic)</translation>
    </message>
    <message>
        <source>KOI8-R (ロシア語)</source>
        <translation>KOI8-R (Russian)</translation>
    </message>
    <message>
        <source>CP1250 (中欧)</source>
        <translation>CP1250 (Central European)</translation>
    </message>
    <message>
        <source>CP1253 (ギリシャ語)</source>
        <translation>CP1253 (Greek)</translation>
    </message>
    <message>
        <source>CP1254 (トルコ語)</source>
        <translation>CP1254 (Turkish)</translation>
    </message>
    <message>
        <source>CP1257 (バルト諸語)</source>
        <translation>CP1257 (Baltic)</translation>
    </message>
    <message>
        <source>CP1255 (ヘブライ語)</source>
        <translation>CP1255 (Hebrew)</translation>
    </message>
    <message>
        <source>CP1256 (アラビア語)</source>
        <translation>CP1256 (Arabic)</translation>
    </message>
    <message>
        <source>CP874 (タイ語)</source>
        <translation>CP874 (Thai)</translation>
    </message>
    <message>
        <source>CP1258 (ベトナム語)</source>
        <translation>CP1258 (Vietnamese)</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>ファイル</source>
        <translation>File...</translation>
    </message>
    <message>
        <source>フォルダ</source>
        <translation>Folder...</translation>
    </message>
    <message>
        <source>編集</source>
        <translation>Edit...</translation>
    </message>
    <message>
        <source>再生</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>一時停止</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>前の曲へ</source>
        <translation>Previous song</translation>
    </message>
    <message>
        <source>次の曲へ</source>
        <translation>Next song</translation>
    </message>
    <message>
        <source>シーク</source>
        <translation>Seek...</translation>
    </message>
    <message>
        <source>一曲</source>
        <translation>One song</translation>
    </message>
    <message>
        <source>全曲</source>
        <translation>All songs</translation>
    </message>
    <message>
        <source>シャッフル</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>メインウインドウ</source>
        <translation>Main window</translation>
    </message>
    <message>
        <source>リストウインドウ</source>
        <translation>List window</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Settings...</translation>
    </message>
    <message>
        <source>終了</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>ファイルを追加</source>
        <translation>Add files...</translation>
    </message>
    <message>
        <source>フォルダから追加</source>
        <translation>Add from folder...</translation>
    </message>
    <message>
        <source>リストから削除</source>
        <translation>Remove from list</translation>
    </message>
    <message>
        <source>リストからすべて削除</source>
        <translation>Remove all from list</translation>
    </message>
    <message>
        <source>リストの更新</source>
        <translation>Refresh list</translation>
    </message>
    <message>
        <source>ファイル情報</source>
        <translation>File information...</translation>
    </message>
    <message>
        <source>再生ファイル情報</source>
        <translation>Playing file information...</translation>
    </message>
    <message>
        <source>リスト情報</source>
        <translation>List information...</translation>
    </message>
    <message>
        <source>リスト内連続タグ編集</source>
        <translation>Edit tags through the list...</translation>
    </message>
    <message>
        <source>プレイリスト保存</source>
        <translation>Save playlist...</translation>
    </message>
    <message>
        <source>ファイルパスでソート</source>
        <translation>Sort by file path</translation>
    </message>
    <message>
        <source>ファイル名でソート</source>
        <translation>Sort by file name</translation>
    </message>
    <message>
        <source>曲情報でソート</source>
        <translation>Sort by song text</translation>
    </message>
    <message>
        <source>逆順に並び替え</source>
        <translation>Reverse order</translation>
    </message>
    <message>
        <source>ランダムに並び替え</source>
        <translation>Random order</translation>
    </message>
    <message>
        <source>リピート</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>ファイルを開く</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>フォルダを開く</source>
        <translation>Open folder</translation>
    </message>
</context>
<context>
    <name>Cset1Dlg</name>
    <message>
        <source>タスクトレイ</source>
        <translation>Tray icon</translation>
    </message>
    <message>
        <source>タスクバー</source>
        <translation>Taskbar button</translation>
    </message>
    <message>
        <source>m3uファイルを相対パスで作成する</source>
        <translation>Save m3u files with relative paths</translation>
    </message>
    <message>
        <source>プレイヤーを常に最前面に表示する</source>
        <translation>Keep the player on top of other windows</translation>
    </message>
    <message>
        <source>重複読込時の読込除外設定</source>
        <translation>Skip songs already in the list</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>None</translation>
    </message>
    <message>
        <source>同じファイルパス</source>
        <translation>Same path</translation>
    </message>
    <message>
        <source>同じファイル名</source>
        <translation>Same file name</translation>
    </message>
    <message>
        <source>起動時の読込設定</source>
        <translation>Load at start-up</translation>
    </message>
    <message>
        <source>前回終了時のリスト</source>
        <translation>Last list</translation>
    </message>
    <message>
        <source>指定したフォルダ</source>
        <translation>This folder</translation>
    </message>
    <message>
        <source>サブフォルダを含む</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>参照</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>デフォルト</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>書式一覧</source>
        <translation>Format codes</translation>
    </message>
    <message>
        <source>曲情報の書式</source>
        <translation>Song text format</translation>
    </message>
    <message>
        <source>使用するスキン</source>
        <translation>Skin</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>言語</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>言語の変更は次回の起動から有効になります。</source>
        <translation>A change of language applies at the next start.</translation>
    </message>
    <message>
        <source>曲の開始をデスクトップに通知する</source>
        <translation>Show a desktop notification when a song starts</translation>
    </message>
</context>
<context>
    <name>Cset2Dlg</name>
    <message>
        <source>リスト内連続タグ編集時の編集画面の初期表示をv2編集画面にする</source>
        <translation>Open the ID3v2 page first when editing the tags of the list in sequence</translation>
    </message>
    <message>
        <source>ID3v1タグのジャンルの空欄番号を255にする</source>
        <translation>Write genre number 255 for an empty ID3v1 genre</translation>
    </message>
    <message>
        <source>ID3v2タグの編集時にバックアップファイルを作成する</source>
        <translation>Make a backup copy before editing an ID3v2 tag</translation>
    </message>
    <message>
        <source>ID3v2タグの新規編集時に非同期化を行う </source>
        <translation>Unsynchronise new ID3v2 tags</translation>
    </message>
    <message>
        <source>自動</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>有効</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>Set up...</translation>
    </message>
    <message>
        <source>ID3v2タグ新規編集時のデフォルト書き込みモード</source>
        <translation>Write mode for new ID3v2 tags</translation>
    </message>
    <message>
        <source>旧形式のタグの文字コード</source>
        <translation>Code page of legacy tags</translation>
    </message>
    <message>
        <source>グローバルホットキー</source>
        <translation>Global hotkeys</translation>
    </message>
    <message>
        <source>関連付け</source>
        <translation>Open with this player</translation>
    </message>
    <message>
        <source>再生方法</source>
        <translation>Playback method</translation>
    </message>
    <message>
        <source>ID3v1タグと文字コード指定のないID3v2タグの文字を読むときの文字コード
自動: タグごとに判定します (ASCII / UTF-8 / CP932 / Latin-1)
ほかの文字コードは、中国語、韓国語、ロシア語などのタグを読むときに選びます</source>
        <translation>The code page used to read ID3v1 tags and ID3v2 text without an encoding
Automatic: detected per tag (ASCII / UTF-8 / CP932 / Latin-1)
Choose another code page to read Chinese, Korean, Russian and other tags</translation>
    </message>
</context>
<context>
    <name>CsubDlg</name>
    <message>
        <source>%ti -タイトル  %ar -アーティスト
%al -アルバム  %ye -リリース年
%co -コメント  %tr -トラック
%fn -ファイル名</source>
        <translation>%ti - title  %ar - artist
%al - album  %ye - year
%co - comment  %tr - track
%fn - file name</translation>
    </message>
    <message>
        <source>総曲数  %1</source>
        <translation>Songs  %1</translation>
    </message>
    <message>
        <source>総時間  %1：%2：%3 (%4：%5)</source>
        <translation>Total time  %1:%2:%3 (%4:%5)</translation>
    </message>
    <message>
        <source>総時間  %1：%2</source>
        <translation>Total time  %1:%2</translation>
    </message>
    <message>
        <source>総ファイルサイズ  %1.%2MB (%3KB)</source>
        <translation>Total size  %1.%2MB (%3KB)</translation>
    </message>
    <message>
        <source>総ファイルサイズ  %1.%2GB (%3KB)</source>
        <translation>Total size  %1.%2GB (%3KB)</translation>
    </message>
    <message>
        <source>曲時間  %1：%2</source>
        <translation>Length  %1:%2</translation>
    </message>
    <message>
        <source>リスト情報</source>
        <translation>List information</translation>
    </message>
    <message>
        <source>再生位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>(分:秒)</source>
        <translation>(min:sec)</translation>
    </message>
    <message>
        <source>シーク</source>
        <translation>Seek</translation>
    </message>
    <message>
        <source>曲情報書式一覧</source>
        <translation>Song text format codes</translation>
    </message>
</context>
<context>
    <name>CtagDlg</name>
    <message>
        <source>ファイル情報</source>
        <translation>Tag editor</translation>
    </message>
    <message>
        <source>INFO&amp;&amp;ID3v1</source>
        <translation>Info &amp;&amp; ID3v1</translation>
    </message>
    <message>
        <source>ファイル名を保持</source>
        <translation>Keep this file name for the next file</translation>
    </message>
    <message>
        <source>自動Track</source>
        <translation>Auto track</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Add field</translation>
    </message>
    <message>
        <source>クリア</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>ファイル名入力</source>
        <translation>Name to field</translation>
    </message>
    <message>
        <source>アーティスト追加</source>
        <translation>Add artist</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>保持全解除</source>
        <translation>Release holds</translation>
    </message>
    <message>
        <source>ID3タグ連続編集&#x3000;%1/%2</source>
        <translation>Editing tags  %1/%2</translation>
    </message>
    <message>
        <source>ID3タグを読み込めませんでした</source>
        <translation>Could not read the ID3 tags.</translation>
    </message>
    <message>
        <source>v2.2タグを読み込みました
編集して更新すると、書き込みモードのID3v2タグに置き換えます（削除もできます）</source>
        <translation>This file has an ID3v2.2 tag.
If you edit it and update, it is replaced by an ID3v2 tag in the write mode (you can also delete it).</translation>
    </message>
    <message>
        <source>未対応のフラグが設定されています
ID3v2タグの編集は行えません</source>
        <translation>The tag has flags this program does not support.
The ID3v2 tag cannot be edited.</translation>
    </message>
    <message>
        <source>すでにリストにあります</source>
        <translation>This artist is already in the list.</translation>
    </message>
    <message>
        <source>リストに追加しました</source>
        <translation>Added to the list.</translation>
    </message>
    <message>
        <source>リストを更新できませんでした</source>
        <translation>Could not update the list.</translation>
    </message>
    <message>
        <source>ID3v2タグを削除しますか？</source>
        <translation>Delete the ID3v2 tag?</translation>
    </message>
    <message>
        <source>ID3v1タグを削除しますか？</source>
        <translation>Delete the ID3v1 tag?</translation>
    </message>
    <message>
        <source>このファイル名には表示できないバイトがあります。編集した名前では、それらのバイトは「�」に置き換わります</source>
        <translation>This file name holds bytes that cannot be shown. In the edited name those bytes are replaced by “�”.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>v2.2タグを書き込みモードのID3v2タグに置き換えますか？
画像や歌詞などのフレームはすべて引き継がれます</source>
        <translation>Replace the v2.2 tag with an ID3v2 tag of the write mode?
The pictures, lyrics and every other frame are carried over.</translation>
    </message>
    <message>
        <source>v2.2タグを書き込みモードのID3v2タグに置き換えますか？
次のフレームは新しい版に対応する形がないため失われます: %1</source>
        <translation>Replace the v2.2 tag with an ID3v2 tag of the write mode?
These frames have no form in the new version and will be lost: %1</translation>
    </message>
    <message>
        <source>ID3v1タグの%1には旧形式の文字コードで書けない文字があり、?になります
書き込みますか？</source>
        <translation>The ID3v1 %1 holds characters that no legacy code page has; they would be written as ?.
Write anyway?</translation>
    </message>
</context>
<context>
    <name>Cv1tagDlg</name>
    <message>
        <source>なし</source>
        <comment>no ID3v2 tag</comment>
        <translation>None</translation>
    </message>
    <message>
        <source>%1分%2秒 (%3秒)</source>
        <translation>%1 min %2 s (%3 s)</translation>
    </message>
    <message>
        <source>ステレオ</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>ジョイントステレオ</source>
        <translation>Joint stereo</translation>
    </message>
    <message>
        <source>デュアルチャンネル</source>
        <translation>Dual channel</translation>
    </message>
    <message>
        <source>モノラル</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>あり</source>
        <comment>copyright bit</comment>
        <translation>Yes</translation>
    </message>
    <message>
        <source>なし</source>
        <comment>copyright bit</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>オリジナル</source>
        <comment>original bit</comment>
        <translation>Original</translation>
    </message>
    <message>
        <source>コピー</source>
        <comment>original bit</comment>
        <translation>Copy</translation>
    </message>
    <message>
        <source>ファイル情報</source>
        <translation>File information</translation>
    </message>
    <message>
        <source>ファイルサイズ</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>ID3v2サイズ</source>
        <translation>ID3v2 size</translation>
    </message>
    <message>
        <source>演奏時間</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>形式</source>
        <translation>Stream</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>オリジナル</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>ID3v1のTrackは255まで</source>
        <translation>ID3v1 track: 255 at most</translation>
    </message>
    <message>
        <source>255より大きい値は255にしました (ID3v2のTrackはそのまま)</source>
        <translation>A larger number was cut to 255 (the ID3v2 track keeps it)</translation>
    </message>
</context>
<context>
    <name>Cv2tagDlg</name>
    <message>
        <source>新しくID3v2タグを作るときの形式</source>
        <translation>Format of a new ID3v2 tag</translation>
    </message>
    <message>
        <source>作曲</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>Orig.ｱｰﾃｨｽﾄ</source>
        <translation>Orig. artist</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>エンコードした人or企業</source>
        <translation>Encoded by</translation>
    </message>
    <message>
        <source>このファイル: ID3v2タグなし</source>
        <translation>This file: no ID3v2 tag</translation>
    </message>
    <message>
        <source>このファイル: %1</source>
        <translation>This file: %1</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>元に戻す</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>場所:</source>
        <translation>Look in:</translation>
    </message>
    <message>
        <source>ファイルの種類:</source>
        <translation>Files of type:</translation>
    </message>
    <message>
        <source>フォルダ:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>選択</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>サブフォルダも含む</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>ファイル名:</source>
        <translation>File name:</translation>
    </message>
    <message>
        <source>開く</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>v2.3/v2.4はCP932(旧形式)</source>
        <translation>v2.3/v2.4: CP932 (legacy)</translation>
    </message>
    <message>
        <source>mp3ファイルを取得するフォルダを選択してください (m3uは読み込みません)</source>
        <translation>Choose the folder to load MP3 files from (m3u files are not loaded)</translation>
    </message>
</context>
<context>
    <name>FileAssociation</name>
    <message>
        <source>削除エラー</source>
        <translation>Could not remove the association entry.</translation>
    </message>
    <message>
        <source>関連付けに失敗しました</source>
        <translation>Could not associate the files with this player.</translation>
    </message>
    <message>
        <source>mp3を関連付けしました</source>
        <translation>MP3 files now open with this player.</translation>
    </message>
    <message>
        <source>mp3の関連付けを解除しました</source>
        <translation>MP3 files no longer open with this player.</translation>
    </message>
    <message>
        <source>m3uを関連付けしました</source>
        <translation>M3U files now open with this player.</translation>
    </message>
    <message>
        <source>m3uの関連付けを削除しました</source>
        <translation>M3U files no longer open with this player.</translation>
    </message>
    <message>
        <source>関連付け解除に失敗しました</source>
        <translation>Could not remove the association.</translation>
    </message>
</context>
<context>
    <name>GenreList</name>
    <message>
        <source>genre.txt の %1 行目は「表示名/コード」の形ではないため読み飛ばしました</source>
        <translation>Skipped line(s) %1 of genre.txt: not in the form &quot;name/code&quot;.</translation>
    </message>
</context>
<context>
    <name>JournalMessages</name>
    <message>
        <source>書き込みの取り消し記録のフォルダ &quot;%1&quot; は、他のユーザーのもの、他のユーザーが書き込めるもの、またはリンクです
その中の記録は使いません</source>
        <translation>The folder of the undo journals &quot;%1&quot; belongs to another user, can be written by other users, or is a link.
The journals in it are not used.</translation>
    </message>
    <message>
        <source>書き込みの取り消し記録 &quot;%1&quot; は、他のユーザーのもの、他のユーザーが書き込めるもの、通常のファイルでないもの、または大きすぎるものです
使わずにそのまま残しました</source>
        <translation>The undo journal &quot;%1&quot; belongs to another user, can be written by other users, is not a regular file, or is too large.
It was left as it is, unused.</translation>
    </message>
    <message>
        <source>&quot;%2&quot; は他のユーザーのファイルなので、途中で止まった書き込みを元に戻しませんでした
（取り消し記録 &quot;%1&quot;）</source>
        <translation>&quot;%2&quot; belongs to another user, so its interrupted write was not undone.
(undo journal &quot;%1&quot;)</translation>
    </message>
    <message>
        <source>書き込みが途中で止まったファイル &quot;%2&quot; が1か月以上見つかりません
取り消し記録 &quot;%1&quot; は、ファイルが戻ったときのために残してあります</source>
        <translation>&quot;%2&quot;, whose write was interrupted, has been missing for more than a month.
Its undo journal &quot;%1&quot; is kept for when the file comes back.</translation>
    </message>
</context>
<context>
    <name>MessageSink</name>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>確認</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>完了</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>総曲数が999曲に達しました、読み込みを終了します</source>
        <translation>The list has reached 999 songs; loading stops here.</translation>
    </message>
    <message>
        <source>999曲までしか読み込めません</source>
        <translation>The list holds at most 999 songs.</translation>
    </message>
    <message>
        <source>読み込めなかったファイルがあります</source>
        <translation>Some files could not be loaded:</translation>
    </message>
    <message>
        <source>&quot;%1&quot;フォルダ以下にmp3ファイルがありません</source>
        <translation>There are no MP3 files in &quot;%1&quot; or its subfolders.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;フォルダにmp3ファイルがありません</source>
        <translation>There are no MP3 files in &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>1曲もmp3ファイルを読み込めませんでした</source>
        <translation>No MP3 file could be loaded.</translation>
    </message>
    <message>
        <source>m3uファイルを読み込めませんでした</source>
        <translation>Could not read the playlist.</translation>
    </message>
    <message>
        <source>１曲も読み込まれていません</source>
        <translation>The list is empty.</translation>
    </message>
    <message>
        <source>m3uファイルを作成できませんでした</source>
        <translation>Could not write the playlist.</translation>
    </message>
    <message>
        <source>m3uファイルを作成しました</source>
        <translation>The playlist has been written.</translation>
    </message>
    <message>
        <source>再生できませんでした</source>
        <translation>Could not play the song.</translation>
    </message>
    <message>
        <source>再生に失敗しました</source>
        <translation>Playback failed.</translation>
    </message>
    <message>
        <source>停止に失敗しました</source>
        <translation>Could not stop playback.</translation>
    </message>
    <message>
        <source>一時停止に失敗しました</source>
        <translation>Could not pause playback.</translation>
    </message>
    <message>
        <source>位置移動に失敗しました</source>
        <translation>Could not move to that position.</translation>
    </message>
    <message>
        <source>再生時間取得に失敗しました</source>
        <translation>Could not get the playback position.</translation>
    </message>
    <message>
        <source>再生復帰に失敗しました</source>
        <translation>Could not resume playback.</translation>
    </message>
    <message>
        <source>1曲も読み込めませんでした</source>
        <translation>No song could be loaded.</translation>
    </message>
    <message>
        <source>ファイル情報を取得できなかったので削除できません</source>
        <translation>The file could not be read, so it cannot be removed from the list.</translation>
    </message>
    <message>
        <source>…ほか%1件</source>
        <translation>… and %1 more</translation>
    </message>
</context>
<context>
    <name>SkinLayout</name>
    <message>
        <source>ウインドウのサイズ設定が小さすぎます</source>
        <translation>The skin&apos;s window sizes are too small</translation>
    </message>
    <message>
        <source>リスト内容が表示できません
リストのフォントサイズを小さくしてください</source>
        <translation>The list cannot be shown
Make the skin&apos;s list font size smaller</translation>
    </message>
</context>
<context>
    <name>TagFields</name>
    <message>
        <source>有/無、削除</source>
        <translation>Tag present (clear to delete)</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>アーティスト</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>アルバム</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>リリース年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>ジャンル</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>保持</source>
        <translation>Hold: keep this value for the next file</translation>
    </message>
</context>
<context>
    <name>TagTool</name>
    <message>
        <source>--to には v2.3-utf16 か v2.4-utf8 を指定してください</source>
        <translation>--to takes v2.3-utf16 or v2.4-utf8</translation>
    </message>
    <message>
        <source>--v1 には keep, update, delete のどれかを指定してください</source>
        <translation>--v1 takes keep, update or delete</translation>
    </message>
    <message>
        <source>-j には 1 から 64 の数を指定してください</source>
        <translation>-j takes a number from 1 to 64</translation>
    </message>
    <message>
        <source>不明なオプションです: %1</source>
        <translation>unknown option: %1</translation>
    </message>
    <message>
        <source>ファイルを指定してください</source>
        <translation>no file given</translation>
    </message>
    <message>
        <source>--level には none、basic、full のいずれかを指定してください</source>
        <translation>--level takes none, basic or full</translation>
    </message>
    <message>
        <source>--format の後に書式を指定してください</source>
        <translation>--format needs a format after it</translation>
    </message>
    <message>
        <source>%1 には値が必要です</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>--track には 0 から 255 の数を指定してください</source>
        <translation>--track takes a number from 0 to 255</translation>
    </message>
    <message>
        <source>--genre には 0 から 255 の数を指定してください</source>
        <translation>--genre takes a number from 0 to 255</translation>
    </message>
    <message>
        <source>--mode には 0 から 4 の数を指定してください</source>
        <translation>--mode takes a number from 0 to 4</translation>
    </message>
    <message>
        <source>--cover には JPEG か PNG の画像を指定してください</source>
        <translation>--cover takes a JPEG or PNG image</translation>
    </message>
    <message>
        <source>--remove にはフレームID (例: PRIV) を指定してください: %1</source>
        <translation>--remove takes frame IDs (e.g. PRIV): %1</translation>
    </message>
    <message>
        <source>rename にはファイルとパターンを指定してください</source>
        <translation>rename needs a file and a pattern</translation>
    </message>
    <message>
        <source>ファイル名に制御文字 (タブ、改行など) は使えません: %1</source>
        <translation>a file name cannot hold control characters (tab, newline, ...): %1</translation>
    </message>
    <message>
        <source>ファイル名に使えない文字があります (\ / : * ? &quot; &lt; &gt; |): %1</source>
        <translation>the file name holds a character that is not allowed (\ / : * ? &quot; &lt; &gt; |): %1</translation>
    </message>
    <message>
        <source>指定した ID3v2 フィールドを書き込みます。ほかのフレームはバイトのまま保ちます。--mode は新しいタグの形式です:
0 v2.3、1 v2.3 UTF-16（既定）、2 v2.4、3 v2.4 UTF-16、4 v2.4 UTF-8。ID3v2.2 のタグには書き込みません
（convert で置き換えられます）。
  --album-artist T   アルバムアーティスト (TPE2)    --disc TEXT   ディスク番号、例 1/2 (TPOS)
  --lyrics TEXT      歌詞 (USLT、既存のものを置き換える)
  --cover FILE       JPEG か PNG のファイルを表紙にする (APIC、既存の画像をすべて置き換える)
  --remove-cover     画像をすべて削除する    --remove ID,...   これらの ID のフレームをすべて削除する</source>
        <translation>Writes the given ID3v2 fields; every other frame keeps its bytes. --mode shapes a new tag:
0 v2.3, 1 v2.3 UTF-16 (the default), 2 v2.4, 3 v2.4 UTF-16, 4 v2.4 UTF-8. An ID3v2.2 tag is
refused (convert replaces it).
  --album-artist T   album artist (TPE2)        --disc TEXT   disc number, e.g. 1/2 (TPOS)
  --lyrics TEXT      unsynchronised lyrics (USLT, replacing any)
  --cover FILE       front cover from a JPEG or PNG file (APIC, replacing every picture)
  --remove-cover     removes every picture    --remove ID,...   removes every frame of these IDs</translation>
    </message>
    <message>
        <source>ID3v1 タグを削除します。</source>
        <translation>Removes the ID3v1 tag.</translation>
    </message>
    <message>
        <source>ID3v2 タグを削除します。</source>
        <translation>Removes the ID3v2 tag.</translation>
    </message>
    <message>
        <source>各ファイルの名前をタグから付け直します（フォルダと拡張子は含みません）: ID3v1 からは
%1ti %1ar %1al %1yr %1tr2 ...、ID3v2 からは %2ti ... %2en。新しいパスを1行ずつ出力します。</source>
        <translation>Renames each file after its tags (no folder, no extension): %1ti %1ar %1al %1yr %1tr2 ... from
ID3v1, %2ti ... %2en from ID3v2. Prints each new path.</translation>
    </message>
    <message>
        <source>どのコマンドもパスを複数取れます。&quot;-&quot; は標準入力からパスを1行に1つずつ読みます。
  -r, --recursive  フォルダをたどる（名前順。リンクで再びたどり着いたフォルダは飛ばす）
  -0, --null       標準入力のパスを改行ではなく NUL で区切る
  --dry-run        （書き込むコマンド）ファイルとフィールドごとに 旧 → 新 を表示し、何も書き込まない
  --keep-mtime     （書き込むコマンド）変更したファイルの更新日時を保つ
  --               これより後の引数はすべてパス
  --help           この説明
エラーは1件1行で標準エラー出力に出ます（&quot;パス: 理由&quot;）。書き込むコマンドの最後には
&quot;N changed, M unchanged, K failed&quot; を出力します。終了状態: 0 すべて成功、1 失敗したファイルあり、2 使い方の誤り。
</source>
        <translation>Every command takes several paths; &quot;-&quot; reads paths from standard input, one a line.
  -r, --recursive  walk folders (sorted; a folder reached again through a link is skipped)
  -0, --null       paths on standard input end with NUL instead of a newline
  --dry-run        (writing commands) print per file and field old → new; write nothing
  --keep-mtime     (writing commands) a changed file keeps its modification time
  --               the arguments after it are paths
  --help           this text
Errors are one line each on stderr (&quot;PATH: reason&quot;); writing commands end with
&quot;N changed, M unchanged, K failed&quot;. Exit status: 0 all went well, 1 some file failed, 2 bad usage.
</translation>
    </message>
    <message>
        <source>使い方: redoz3uduruv-tag コマンド [引数...]
       redoz3uduruv-tag --version | --help</source>
        <translation>Usage: redoz3uduruv-tag COMMAND [ARGUMENTS...]
       redoz3uduruv-tag --version | --help</translation>
    </message>
    <message>
        <source>使い方: redoz3uduruv-tag %1</source>
        <translation>Usage: redoz3uduruv-tag %1</translation>
    </message>
    <message>
        <source>不明なコマンドです: %1</source>
        <translation>unknown command: %1</translation>
    </message>
    <message>
        <source>--legacy には auto、cp932、latin1 か、iconv の知っている文字コード名 (gbk、big5、cp949、cp1251、koi8-r、cp1250 など) を指定してください: %1</source>
        <translation>--legacy takes auto, cp932, latin1 or a code page name iconv knows (gbk, big5, cp949, cp1251, koi8-r, cp1250, ...): %1</translation>
    </message>
    <message>
        <source>ID3v2.2 のフレーム %1 は ID3v2.3 に対応する形がないため、変換しませんでした（--drop-unconvertible で捨てて変換します）</source>
        <translation>not converted: the ID3v2.2 frames %1 have no ID3v2.3 form (--drop-unconvertible drops them and converts)</translation>
    </message>
    <message>
        <source>ID3v2.3 に対応する形のない ID3v2.2 のフレームを捨てました: %1</source>
        <translation>dropped the ID3v2.2 frames without an ID3v2.3 form: %1</translation>
    </message>
    <message>
        <source>既存のタグを、すべてのフレーム（カバー画像、歌詞、TXXX、PRIV など）を保ったまま Unicode に書き換えます。
旧形式（エンコーディング0）のテキストフレームは、タグごとに判定した文字コード（または --legacy で指定した
もの）で読み、ID3v2.3 では UTF-16、ID3v2.4 では UTF-8 で書きます。--to がなければ v2.4 のタグは v2.4 のまま、
ほかのタグは v2.3 になります。ID3v2.2 のタグはフレームごとに選んだ版の形に移します（PIC→APIC、COM→COMM、
TP2→TPE2 など）。対応する形のないフレーム (CRM など) があるファイルは、警告を出して変更しません。
空のフレームは作りません。
  --to v2.3-utf16|v2.4-utf8   書き込むタグの版（と Unicode のエンコーディング）
  --legacy auto|cp932|latin1|文字コード名
                              旧形式のテキストの読み方（auto: タグごとに ASCII / UTF-8 / CP932 / Windows-1252
                              を判定）。iconv の知っている文字コード名 (gbk、big5、cp949、cp1251、koi8-r、
                              cp1250 など) も指定できます
  --v1 keep|update|delete     ID3v1 タグをそのままにする、ID3v2 のテキストから書き直す（空の ID3v2 フィールドは
                              ID3v1 を消さない）、または削除する
  --from-v1                   空の ID3v2 フィールドを ID3v1 から埋める（ID3v2 タグがなければ作る）
  --drop-unconvertible        ID3v2.3 に対応する形のない ID3v2.2 のフレームを捨てて変換する
  -j N                        同時に変換するファイル数（既定 8）
変更の要らないファイルには触れません（更新日時も変えません）。</source>
        <translation>Rewrites existing tags into Unicode, keeping every frame (cover art, lyrics, TXXX, PRIV, ...).
Legacy (encoding 0) text frames are decoded with the tag&apos;s detected code page (or the one
forced by --legacy) and written as UTF-16 in ID3v2.3 or UTF-8 in ID3v2.4. Without --to a
v2.4 tag stays v2.4 and any other tag becomes v2.3. An ID3v2.2 tag is carried over frame by
frame into the chosen version (PIC→APIC, COM→COMM, TP2→TPE2, ...); a file with a frame that has
no such form (CRM, ...) gets a warning and is left unchanged. No empty frame is made.
  --to v2.3-utf16|v2.4-utf8   the tag version (and Unicode encoding) to write
  --legacy auto|cp932|latin1|CODEPAGE
                              how legacy text is read (auto: ASCII / UTF-8 / CP932 / Windows-1252
                              detected per tag); any code page name iconv knows (gbk, big5,
                              cp949, cp1251, koi8-r, cp1250, ...) works too
  --v1 keep|update|delete     leave the ID3v1 tag, write it again from the ID3v2 texts (an empty
                              ID3v2 field never blanks ID3v1), or remove it
  --from-v1                   fill empty ID3v2 fields from ID3v1 (making an ID3v2 tag when there is none)
  --drop-unconvertible        convert, dropping ID3v2.2 frames that have no ID3v2.3 form
  -j N                        files converted at once (default 8)
Files that need nothing are not touched (not even their modification time).</translation>
    </message>
    <message>
        <source>ファイルごとに1行の JSON オブジェクトを出力します: 解析結果と読み取ったすべてのフィールド。
--legacy は旧形式（ID3v1、エンコーディング0）のテキストの文字コードです（convert --help を参照）。</source>
        <translation>Prints one JSON object per file and line: the analysis result and every field read.
--legacy is the code page of legacy text (ID3v1, encoding 0); see convert --help.</translation>
    </message>
    <message>
        <source>text [--format 書式] [--legacy auto|cp932|latin1|文字コード名] [-r] [-0] PATH...</source>
        <translation>text [--format FORMAT] [--legacy auto|cp932|latin1|CODEPAGE] [-r] [-0] PATH...</translation>
    </message>
    <message>
        <source>各ファイルの曲テキストをリストウインドウと同じ形で出力します（%ar %ti %al ...）。
--legacy は旧形式（ID3v1、エンコーディング0）のテキストの文字コードです（convert --help を参照）。</source>
        <translation>Prints each file&apos;s song text as the list window shows it (%ar %ti %al ...).
--legacy is the code page of legacy text (ID3v1, encoding 0); see convert --help.</translation>
    </message>
    <message>
        <source>指定した ID3v1 フィールドを書き込みます。ほかのフィールドはバイトのまま保ちます。ID3v1 タグのないファイルには
作ります。ID3v1 はテキスト1つにつき30バイト（年は4バイト。28バイトを超えるコメントではトラック番号が入りません）
です。長い値は切り詰め、警告を1行出します。テキストはタグ全体で1つの文字コードで書きます: 日本語のないタグで
Windows-1252 に書ける値は Windows-1252、日本語は CP932、--legacy で指定した文字コードがあればそれ。
どの文字コードにも書けない文字は ? になり、ファイルとフィールドを示す警告を1行出します。</source>
        <translation>Writes the given ID3v1 fields; every other field keeps its bytes. A file without an ID3v1 tag gets one.
ID3v1 holds 30 bytes per text (4 for the year; a comment over 28 bytes leaves no room for the
track): longer values are cut, with a warning line. The whole tag is written in one code page:
Windows-1252 for a tag without Japanese when it holds the values, CP932 for Japanese, or the one
given with --legacy. Characters no code page holds become ?, with a warning line naming the file
and the field.</translation>
    </message>
    <message>
        <source>ID3v1 の %1 &quot;%2&quot; には旧形式の文字コードで書けない文字があり、? になります</source>
        <translation>ID3v1 %1 &quot;%2&quot; holds characters no legacy code page has; they are written as ?</translation>
    </message>
</context>
<context>
    <name>TagUpdateMessages</name>
    <message>
        <source>v2.2タグを読み込みました
v2.2タグは編集できません（削除はできます）</source>
        <translation>This file has an ID3v2.2 tag.
ID3v2.2 tags cannot be edited (they can be deleted).</translation>
    </message>
    <message>
        <source>未対応のフラグが設定されています
ID3v2タグの編集は行えません</source>
        <translation>The tag has flags this program does not support.
The ID3v2 tag cannot be edited.</translation>
    </message>
    <message>
        <source>バックアップファイルの保存に失敗しました
ID3v2タグの編集を中止します</source>
        <translation>Could not save the backup copy.
The ID3v2 tag is left unchanged.</translation>
    </message>
    <message>
        <source>ID3v2タグを編集できませんでした</source>
        <translation>Could not write the ID3v2 tag.</translation>
    </message>
    <message>
        <source>新規フレームの編集に失敗しました</source>
        <translation>Could not write the new frames.</translation>
    </message>
    <message>
        <source>ID3v2タグの編集に失敗しました
ファイル保護のためID3v2タグを削除しました</source>
        <translation>Writing the ID3v2 tag failed.
The ID3v2 tag was removed to protect the file.</translation>
    </message>
    <message>
        <source>ID3v2タグを削除できませんでした</source>
        <translation>Could not delete the ID3v2 tag.</translation>
    </message>
    <message>
        <source>ID3v2タグを変更できませんでした
この変更にはファイルを作り直す必要がありますが（タグが元の領域に収まらない、またはタグの削除）、ファイルのあるフォルダに書き込む権限がありません</source>
        <translation>Could not change the ID3v2 tag.
This change needs the file to be written anew (the tag no longer fits its old room, or it is deleted), but the folder of the file is not writable.</translation>
    </message>
    <message>
        <source>ID3v2タグが大きくなったため新しいファイルに書き換えました
このファイルの他のハードリンクは元の内容のままです</source>
        <translation>The ID3v2 tag grew, so the file was written anew.
Other hard links to this file keep the old content.</translation>
    </message>
    <message>
        <source>ファイルの所有者またはグループを元のとおりに保てませんでした</source>
        <translation>Could not keep the owner or group of the file.</translation>
    </message>
    <message>
        <source>ファイルの拡張属性（ACLなど）の一部を新しいファイルに引き継げませんでした</source>
        <translation>Some extended attributes of the file (such as ACLs) could not be carried over to the new file.</translation>
    </message>
    <message>
        <source>ファイル名を編集しました</source>
        <translation>The file has been renamed.</translation>
    </message>
    <message>
        <source>ファイル名が入力されていないので変更しません</source>
        <translation>No file name was entered, so the file keeps its name.</translation>
    </message>
    <message>
        <source>ファイル名に以下の文字は使えません
 \ / : * ? &quot; &lt; &gt; |</source>
        <translation>A file name cannot hold these characters:
 \ / : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>ファイル名を編集できませんでした</source>
        <translation>Could not rename the file.</translation>
    </message>
    <message>
        <source>ID3v1タグを削除できませんでした</source>
        <translation>Could not delete the ID3v1 tag.</translation>
    </message>
    <message>
        <source>ID3v1タグを編集できませんでした</source>
        <translation>Could not write the ID3v1 tag.</translation>
    </message>
    <message>
        <source>今回の編集でファイルが破損した可能性があります
ファイルを確認してください</source>
        <translation>This edit may have damaged the file.
Please check the file.</translation>
    </message>
    <message>
        <source>ファイル名を変更しますか？</source>
        <translation>Rename the file?</translation>
    </message>
    <message>
        <source>変更前: %1
変更後: %2</source>
        <translation>From: %1
To: %2</translation>
    </message>
    <message>
        <source>パターンの次の項目が空なので、ファイル名を変更しません: %1</source>
        <translation>The file is not renamed because these fields of the pattern are empty: %1</translation>
    </message>
    <message>
        <source>タイトル</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>アーティスト</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>アルバム</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>リリース年</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>コメント</source>
        <translation>Comment</translation>
    </message>
    <message>
        <source>トラック</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>作曲</source>
        <translation>Composer</translation>
    </message>
    <message>
        <source>オリジナルアーティスト</source>
        <translation>Original artist</translation>
    </message>
    <message>
        <source>著作権</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>エンコードした人or企業</source>
        <translation>Encoded by</translation>
    </message>
    <message>
        <source>ID3v2タグの中に読み取れないフレームがあります
フレームを失わないよう、ID3v2タグは編集しませんでした（ファイルは変更していません）</source>
        <translation>The ID3v2 tag holds frames that cannot be read.
So that they are not lost, the ID3v2 tag was not edited (the file is unchanged).</translation>
    </message>
    <message>
        <source>ID3v2タグの領域に、フレームでもパディングでもないデータ（音声など）が含まれています
そのデータを動かさずには新しいタグが収まらないため、ID3v2タグは編集しませんでした（ファイルは変更していません）</source>
        <translation>The room of the ID3v2 tag holds data that is neither a frame nor padding (audio, for example).
The new tag does not fit without moving that data, so the ID3v2 tag was not edited (the file is unchanged).</translation>
    </message>
</context>
<context>
    <name>WindowMath</name>
    <message>
        <source>総曲数 %1  総時間  %2：%3</source>
        <translation>Songs %1  Total time  %2:%3</translation>
    </message>
    <message>
        <source>[停止] %1</source>
        <translation>[Stopped] %1</translation>
    </message>
    <message>
        <source>[再生] %1</source>
        <translation>[Playing] %1</translation>
    </message>
    <message>
        <source>[一時停止] %1</source>
        <translation>[Paused] %1</translation>
    </message>
</context>
</TS>
