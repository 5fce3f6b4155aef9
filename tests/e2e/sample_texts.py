"""Short texts of our own in nine languages, for the detection tests to
encode in other codes: a few paragraphs and a line or two in each, and the
codes each is written in besides UTF-8 and UTF-16."""

TEXTS = {
"Russian": ("""Вчера вечером мы долго гуляли по старому парку. Листья уже пожелтели, и ветер гнал их по дорожкам к реке. Бабушка рассказывала, как в детстве она каталась здесь на коньках.

Сегодня утром пошёл дождь, поэтому я остался дома и читал книгу о путешествиях. Автор пишет просто и честно: о горах, о поездах, о людях, которых он встретил в дороге.

Завтра мы поедем к друзьям на дачу. Надо купить хлеба, сыра и яблок, а ещё не забыть зонтик.""",
 "Привет! Как дела, всё хорошо? Мы вернулись домой поздно вечером.\nЗавтра будет солнечный день."),
"Hungarian": ("""Tegnap délután hosszan sétáltunk a folyóparton. A fák levelei már sárgák voltak, és a szél a vízbe fújta őket. Nagymamám elmesélte, hogyan korcsolyázott itt gyerekkorában.

Ma reggel esett az eső, ezért otthon maradtam, és egy könyvet olvastam az utazásokról. A szerző egyszerűen és őszintén ír a hegyekről, a vonatokról és az emberekről, akikkel útközben találkozott.

Holnap a barátainkhoz megyünk a nyaralóba. Kenyeret, sajtot és almát kell vennünk, és az esernyőt se felejtsük el.""",
 "Jó reggelt, hogy vagy? Köszönöm, jól."),
"Czech": ("""Včera večer jsme se dlouho procházeli starým parkem. Listí už zežloutlo a vítr ho hnal po cestičkách k řece. Babička vyprávěla, jak tady v dětství bruslila.

Dnes ráno pršelo, a tak jsem zůstal doma a četl knihu o cestování. Autor píše jednoduše a upřímně: o horách, o vlacích a o lidech, které potkal na cestě.

Zítra pojedeme za přáteli na chalupu. Musíme koupit chléb, sýr a jablka a nezapomenout na deštník.""",
 "Dobrý den, jak se máte? Děkuji, dobře."),
"Greek": ("""Χθες το απόγευμα περπατήσαμε πολλή ώρα στο παλιό πάρκο. Τα φύλλα είχαν ήδη κιτρινίσει και ο άνεμος τα έσπρωχνε προς το ποτάμι. Η γιαγιά μου μας διηγήθηκε πώς έκανε πατινάζ εδώ όταν ήταν παιδί.

Σήμερα το πρωί έβρεξε, γι' αυτό έμεινα στο σπίτι και διάβασα ένα βιβλίο για ταξίδια. Ο συγγραφέας γράφει απλά και ειλικρινά για τα βουνά, τα τρένα και τους ανθρώπους που συνάντησε.

Αύριο θα πάμε στους φίλους μας στο εξοχικό. Πρέπει να αγοράσουμε ψωμί, τυρί και μήλα.""",
 "Καλημέρα, τι κάνεις; Είμαι καλά, ευχαριστώ."),
"Turkish": ("""Dün akşam eski parkta uzun uzun yürüdük. Ağaçların yaprakları sararmıştı ve rüzgâr onları nehre doğru sürüklüyordu. Büyükannem çocukken burada nasıl paten kaydığını anlattı.

Bu sabah yağmur yağdı, bu yüzden evde kaldım ve yolculuklar üzerine bir kitap okudum. Yazar dağları, trenleri ve yolda tanıştığı insanları sade ve içten bir dille anlatıyor.

Yarın arkadaşlarımızın yazlığına gideceğiz. Ekmek, peynir ve elma almamız gerekiyor; şemsiyeyi de unutmamalıyız.""",
 "Günaydın! Bugün hava çok güzel, öğleden sonra çarşıya gideceğiz.\nAkşam yemeğinde görüşürüz."),
"German": ("""Gestern Abend sind wir lange durch den alten Park spaziert. Die Blätter waren schon gelb, und der Wind trieb sie über die Wege zum Fluss. Großmutter erzählte, wie sie hier als Kind Schlittschuh gelaufen ist.

Heute früh hat es geregnet, deshalb bin ich zu Hause geblieben und habe ein Buch übers Reisen gelesen. Der Autor schreibt schlicht und ehrlich über Berge, Züge und die Menschen, denen er unterwegs begegnet ist.

Morgen fahren wir zu Freunden aufs Land. Wir müssen Brot, Käse und Äpfel kaufen und dürfen den Regenschirm nicht vergessen.""",
 "Grüß Gott! Schönen Tag noch, bis später."),
"Korean": ("""어제 저녁에 우리는 오래된 공원을 오랫동안 걸었다. 나뭇잎은 벌써 노랗게 물들었고 바람이 그것들을 강 쪽으로 날려 보냈다. 할머니는 어릴 때 여기서 스케이트를 탔던 이야기를 해 주셨다.

오늘 아침에는 비가 와서 집에 있으면서 여행에 관한 책을 읽었다. 작가는 산과 기차, 그리고 길에서 만난 사람들에 대해 소박하고 솔직하게 쓴다.

내일은 친구들의 시골집에 간다. 빵과 치즈와 사과를 사야 하고 우산도 잊지 말아야 한다.""",
 "안녕하세요, 잘 지내세요? 오늘은 날씨가 참 좋아서 오후에 친구와 함께 시장에 갑니다.\n저녁에 다시 만나요."),
"Simplified Chinese": ("""昨天晚上我们在老公园里散步了很久。树叶已经黄了，风把它们吹向河边。奶奶给我们讲了她小时候在这里滑冰的故事。

今天早上下雨了，所以我待在家里读了一本关于旅行的书。作者写得朴素而真诚：写山，写火车，也写他在路上遇到的人。

明天我们要去朋友的乡下房子。我们得买面包、奶酪和苹果，还不能忘了带伞。""",
 "你好，最近怎么样？今天天气很好，下午我们和朋友一起去市场买水果和蔬菜。\n晚上见。"),
"Japanese": ("""昨日の夕方、私たちは古い公園を長い時間散歩しました。木の葉はもう黄色くなっていて、風がそれを川のほうへ運んでいました。祖母は子供のころここでスケートをした話をしてくれました。

今朝は雨が降ったので、家にいて旅行についての本を読みました。作者は山や汽車、そして道で出会った人々について、素直に書いています。

明日は友達の田舎の家へ行きます。パンとチーズとりんごを買わなければなりません。傘も忘れないようにしましょう。""",
 "こんにちは、お元気ですか。今日は天気がとても良いので、午後は友達と一緒に市場へ野菜と果物を買いに行きます。\n晩に会いましょう。"),
}
CODECS = {
"Russian": ["cp866", "koi8_r", "mac_cyrillic", "cp1251"],
"Hungarian": ["iso8859_2", "cp1250"],
"Czech": ["iso8859_2", "cp1250"],
"Greek": ["iso8859_7"],
"Turkish": ["cp1254"],
"German": ["iso8859_2", "cp1250"],
"Korean": ["euc_kr"],
"Simplified Chinese": ["gb2312"],
"Japanese": ["euc_jp"],
}
